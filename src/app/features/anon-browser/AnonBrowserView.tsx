// The anonymous browser: a toolbar (history, exit country, address bar,
// Start or Go, close) over the stage, where the remote screen is painted and
// pointer, wheel and keyboard input is taken and sent back.
import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent, type PointerEvent } from 'react';
import { ArrowLeft, ArrowRight, Globe, RotateCw, X } from 'lucide-react';
import { useStore } from 'zustand';
import { useTranslation } from '../../shared/i18n';
import { Button, Icon, IconButton, Spinner } from '../../shared/ui';
import { createLogger } from '../../system/observability/logger';
import { createBrowserApi, type BrowserApi } from './api';
import { ANON_BROWSER_URL, RESIZE_DEBOUNCE_MS, SEARCH_ENGINE } from './config';
import { createFramePainter } from './painter';
import { addressFromInput, buttonName, initialViewport, keyMessage, restartAddress, streamOrigin, toViewport, type Size } from './rules';
import { createBrowserSessionController, type StreamSocket } from './session';
import { useCountries } from './useCountries';
import './anonBrowser.css';

const log = createLogger('AnonBrowser');

export interface AnonBrowserViewProps {
  /** The session's Matrix access token, read when a session is created or deleted. */
  getToken(): string | null;
  onClose(): void;
  /** The browser service (tests and benchmarks point elsewhere). */
  serviceUrl?: string;
}

export function AnonBrowserView({ getToken, onClose, serviceUrl = ANON_BROWSER_URL }: AnonBrowserViewProps) {
  const { t } = useTranslation();
  const tokenRef = useRef(getToken);
  tokenRef.current = getToken;
  const api: BrowserApi = useMemo(() => createBrowserApi(serviceUrl), [serviceUrl]);
  const controller = useMemo(
    () =>
      createBrowserSessionController({
        api,
        getToken: () => tokenRef.current(),
        openSocket: (url) => new WebSocket(url) as unknown as StreamSocket,
        streamOrigin: streamOrigin(serviceUrl),
        log,
      }),
    [api, serviceUrl],
  );
  const session = useStore(controller.state);
  const countries = useCountries(api);
  const [country, setCountry] = useState('');
  const [text, setText] = useState<string>(SEARCH_ENGINE.startPage);
  const bar = useRef<HTMLInputElement>(null);
  const stage = useRef<HTMLDivElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const viewport = useRef<Size>(initialViewport(0, 0));
  const inSession = session.status === 'creating' || session.status === 'live';

  // The session ends with the screen.
  useEffect(() => () => void controller.stop(), [controller]);

  // Frames go straight into the canvas.
  useEffect(() => {
    const painter = createFramePainter(() => canvas.current);
    return controller.onFrame((data) => painter.paint(data));
  }, [controller]);

  // The bar follows the remote page, except while the user is typing in it.
  useEffect(() => {
    if (session.currentUrl && document.activeElement !== bar.current) setText(session.currentUrl);
  }, [session.currentUrl]);

  // The surface takes the keyboard once the stream is up.
  useEffect(() => {
    if (session.status === 'live') stage.current?.focus({ preventScroll: true });
  }, [session.status]);

  const measure = useCallback((): Size => {
    const rect = stage.current?.getBoundingClientRect();
    return initialViewport(rect?.width ?? 0, rect?.height ?? 0);
  }, []);

  const begin = (address: string | null) => {
    viewport.current = measure();
    void controller.start({ country, url: address ?? SEARCH_ENGINE.startPage, ...viewport.current });
  };

  const go = () => {
    const address = addressFromInput(text);
    if (session.status === 'live') {
      if (!address) return;
      setText(address);
      controller.send({ type: 'navigate', url: address });
      return;
    }
    if (session.status !== 'creating') begin(address);
  };

  const changeCountry = (next: string) => {
    setCountry(next);
    if (!inSession) return;
    viewport.current = measure();
    void controller.restart({ country: next, url: restartAddress(text, session.currentUrl), ...viewport.current });
  };

  const close = () => {
    void controller.stop();
    onClose();
  };

  // Size changes of the stage reach the remote browser 200 ms after they settle.
  useEffect(() => {
    const target = stage.current;
    if (!target || typeof ResizeObserver === 'undefined') return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const observer = new ResizeObserver(() => {
      clearTimeout(timer);
      timer = setTimeout(() => {
        if (controller.state.getState().status !== 'live') return;
        const next = measure();
        if (next.width === viewport.current.width && next.height === viewport.current.height) return;
        viewport.current = next;
        controller.send({ type: 'resize', ...next });
      }, RESIZE_DEBOUNCE_MS);
    });
    observer.observe(target);
    return () => {
      clearTimeout(timer);
      observer.disconnect();
    };
  }, [controller, measure]);

  const point = (clientX: number, clientY: number) => {
    const rect = (canvas.current ?? stage.current)!.getBoundingClientRect();
    return toViewport(clientX - rect.left, clientY - rect.top, { width: rect.width, height: rect.height }, viewport.current);
  };

  // Pointer moves: at most one message per display frame, with the latest position.
  const pendingMove = useRef<{ x: number; y: number } | null>(null);
  const moveFrame = useRef<number | null>(null);
  useEffect(() => () => {
    if (moveFrame.current !== null) cancelAnimationFrame(moveFrame.current);
  }, []);
  const onPointerMove = (e: PointerEvent) => {
    pendingMove.current = point(e.clientX, e.clientY);
    if (moveFrame.current !== null) return;
    moveFrame.current = requestAnimationFrame(() => {
      moveFrame.current = null;
      const at = pendingMove.current;
      pendingMove.current = null;
      if (at) controller.send({ type: 'mouse', action: 'move', ...at });
    });
  };
  const onPointerButton = (action: 'down' | 'up') => (e: PointerEvent) => {
    const button = buttonName(e.button);
    if (!button) return;
    if (action === 'down') {
      stage.current?.focus({ preventScroll: true });
      try {
        (e.currentTarget as Element).setPointerCapture?.(e.pointerId);
      } catch {
        /* not capturable */
      }
    }
    controller.send({ type: 'mouse', action, ...point(e.clientX, e.clientY), button });
  };

  // Wheel input is the remote page's, not this page's: a non-passive listener.
  useEffect(() => {
    const target = stage.current;
    if (!target) return;
    const onWheel = (e: WheelEvent) => {
      if (controller.state.getState().status !== 'live') return;
      e.preventDefault();
      controller.send({ type: 'wheel', ...point(e.clientX, e.clientY), dx: e.deltaX, dy: e.deltaY });
    };
    target.addEventListener('wheel', onWheel, { passive: false });
    return () => target.removeEventListener('wheel', onWheel);
  });

  const onKey = (action: 'down' | 'up') => (e: KeyboardEvent) => {
    if (session.status !== 'live') return;
    // Ctrl+L leaves the surface for the address bar, as in any browser; every other key is the page's.
    if (action === 'down' && e.ctrlKey && !e.altKey && !e.metaKey && e.key.toLowerCase() === 'l') {
      e.preventDefault();
      bar.current?.focus();
      bar.current?.select();
      return;
    }
    e.preventDefault();
    controller.send(keyMessage(action, e));
  };

  const countryOptions = countries.data ?? [];
  return (
    <section className="vy-anon-browser" aria-label={t('anon_browser.title')} data-testid="anon-browser">
      <div className="vy-anon-browser__toolbar" role="toolbar" aria-label={t('anon_browser.toolbar')}>
        <Icon icon={Globe} size={18} className="vy-anon-browser__globe" />
        {session.status === 'live' && (
          <>
            <IconButton icon={ArrowLeft} size="sm" label={t('anon_browser.back')} onClick={() => controller.send({ type: 'control', action: 'back' })} />
            <IconButton icon={ArrowRight} size="sm" label={t('anon_browser.forward')} onClick={() => controller.send({ type: 'control', action: 'forward' })} />
            <IconButton icon={RotateCw} size="sm" label={t('anon_browser.reload')} onClick={() => controller.send({ type: 'control', action: 'reload' })} />
          </>
        )}
        <select
          className="vy-anon-browser__country"
          title={t('anon_browser.exit_country')}
          aria-label={t('anon_browser.exit_country')}
          value={country}
          onChange={(e) => changeCountry(e.target.value)}
        >
          <option value="">{t('anon_browser.auto')}</option>
          {countryOptions.map((code) => (
            <option key={code} value={code}>
              {code.toUpperCase()}
            </option>
          ))}
          {country && !countryOptions.includes(country) && <option value={country}>{country.toUpperCase()}</option>}
        </select>
        <form
          className="vy-anon-browser__address"
          role="search"
          onSubmit={(e) => {
            e.preventDefault();
            go();
          }}
        >
          <input
            ref={bar}
            className="vy-input vy-anon-browser__bar"
            type="text"
            inputMode="url"
            autoComplete="off"
            spellCheck={false}
            value={text}
            placeholder={t('anon_browser.address_placeholder')}
            aria-label={t('anon_browser.address')}
            onChange={(e) => setText(e.target.value)}
          />
          <Button type="submit" size="sm" disabled={session.status === 'creating'}>
            {session.status === 'live' ? t('anon_browser.go') : t('anon_browser.start')}
          </Button>
        </form>
        {session.loading && <Spinner size="sm" label={t('anon_browser.page_loading')} />}
        <IconButton icon={X} size="sm" label={t('anon_browser.close')} onClick={close} />
      </div>
      <div
        ref={stage}
        className="vy-anon-browser__stage"
        tabIndex={inSession ? 0 : -1}
        role={inSession ? 'application' : undefined}
        aria-label={inSession ? t('anon_browser.remote_screen') : undefined}
        aria-keyshortcuts={inSession ? 'Control+L' : undefined}
        data-testid="anon-browser-stage"
        onPointerDown={inSession ? onPointerButton('down') : undefined}
        onPointerUp={inSession ? onPointerButton('up') : undefined}
        onPointerMove={inSession ? onPointerMove : undefined}
        onKeyDown={onKey('down')}
        onKeyUp={onKey('up')}
        onContextMenu={(e) => e.preventDefault()}
      >
        <canvas ref={canvas} className="vy-anon-browser__screen" hidden={!inSession} data-testid="anon-browser-screen" />
        {!inSession && !session.error && (
          <div className="vy-anon-browser__placeholder">
            <Icon icon={Globe} size={48} strokeWidth={1.4} />
            <h2>{t('anon_browser.title')}</h2>
            <p>{t('anon_browser.hint')}</p>
          </div>
        )}
        {session.status === 'creating' && (
          <div className="vy-anon-browser__overlay" role="status">
            <Spinner />
            <span>{t('anon_browser.connecting')}</span>
          </div>
        )}
        {session.error && (
          <div className="vy-anon-browser__overlay" role="alert">
            <span>{t(`anon_browser.error_${errorKey(session.error)}`)}</span>
          </div>
        )}
      </div>
    </section>
  );
}

function errorKey(error: string): string {
  if (error === 'Not authenticated') return 'not_authenticated';
  if (error === 'Stream error') return 'stream';
  return 'start_failed';
}
