// One anonymous-browser session: created at the service, streamed over a
// WebSocket, deleted at the service when it stops. The observable state is
// what the screen shows; frames go straight to their listener so that a high
// frame rate never redraws the screen.
import { createStore } from 'zustand/vanilla';
import type { BrowserApi, CreateSessionBody } from './api';
import { parseStreamMessage, type BrowserSession, type SessionStatus } from './rules';

export const SESSION_ERRORS = {
  notAuthenticated: 'Not authenticated',
  startFailed: 'Failed to start session',
  stream: 'Stream error',
} as const;

export interface SessionState {
  status: SessionStatus;
  /** The country the service chose. */
  country: string;
  error: string | null;
  currentUrl: string | null;
  loading: boolean;
}

/** The parts of a WebSocket the session uses. */
export interface StreamSocket {
  readonly readyState: number;
  onopen: ((event: unknown) => void) | null;
  onclose: ((event: unknown) => void) | null;
  onerror: ((event: unknown) => void) | null;
  onmessage: ((event: { data: unknown }) => void) | null;
  send(data: string): void;
  close(): void;
}

export interface SessionDeps {
  api: Pick<BrowserApi, 'createBrowserSession' | 'deleteBrowserSession'>;
  getToken(): string | null;
  openSocket(url: string): StreamSocket;
  /** The service's streaming origin (ws/wss). */
  streamOrigin: string;
  log: { warn(...args: unknown[]): void; error(...args: unknown[]): void };
  /** Wait before the one retry of a failed deletion. */
  retryDelayMs?: number;
  sleep?(ms: number): Promise<void>;
}

const OPEN = 1;
const INITIAL: SessionState = { status: 'idle', country: '', error: null, currentUrl: null, loading: false };

export function createBrowserSessionController(deps: SessionDeps) {
  const state = createStore<SessionState>()(() => ({ ...INITIAL }));
  const frameListeners = new Set<(data: string) => void>();
  const sleep = deps.sleep ?? ((ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms)));
  let run = 0;
  let session: BrowserSession | null = null;
  let socket: StreamSocket | null = null;

  /** Deletes at the service; one retry; a second failure is logged, never silent. */
  async function deleteRemote(token: string, target: BrowserSession): Promise<boolean> {
    for (let attempt = 0; attempt < 2; attempt++) {
      try {
        await deps.api.deleteBrowserSession(token, target.sessionId);
        return true;
      } catch (error) {
        if (attempt === 0) {
          deps.log.warn('Deleting the browser session failed; trying once more:', error);
          await sleep(deps.retryDelayMs ?? 1000);
        } else {
          deps.log.error(`The browser session ${target.sessionId} could not be deleted; the service will reap it when idle:`, error);
        }
      }
    }
    return false;
  }

  function closeSocket() {
    const current = socket;
    socket = null;
    if (!current) return;
    current.onopen = current.onclose = current.onerror = current.onmessage = null;
    try {
      current.close();
    } catch {
      /* already closed */
    }
  }

  async function start(body: CreateSessionBody): Promise<void> {
    // A session whose stream ended (or failed) is ended at the service before another starts.
    const stale = session;
    if (stale || socket) {
      closeSocket();
      session = null;
      const staleToken = deps.getToken();
      if (stale && staleToken) await deleteRemote(staleToken, stale);
    }
    const mine = ++run;
    const token = deps.getToken();
    if (!token) {
      state.setState({ status: 'error', error: SESSION_ERRORS.notAuthenticated });
      return;
    }
    state.setState({ status: 'creating', error: null, loading: false });
    let created: BrowserSession;
    try {
      created = await deps.api.createBrowserSession(token, body);
    } catch (error) {
      if (mine !== run) return;
      deps.log.warn('Creating the browser session failed:', error);
      state.setState({ status: 'error', error: SESSION_ERRORS.startFailed });
      return;
    }
    if (mine !== run) {
      // Stopped (or started again) while this one was being made: it must not live on.
      await deleteRemote(token, created);
      return;
    }
    session = created;
    state.setState({ country: created.country, currentUrl: body.url || null });
    let ws: StreamSocket;
    try {
      ws = deps.openSocket(deps.streamOrigin + created.streamPath);
    } catch (error) {
      deps.log.warn('Opening the browser stream failed:', error);
      state.setState({ status: 'error', error: SESSION_ERRORS.stream });
      return;
    }
    socket = ws;
    ws.onopen = () => {
      if (socket === ws) state.setState({ status: 'live' });
    };
    ws.onerror = () => {
      if (socket === ws) state.setState({ status: 'error', error: SESSION_ERRORS.stream });
    };
    ws.onclose = () => {
      if (socket === ws && state.getState().status === 'live') state.setState({ status: 'closed', loading: false });
    };
    ws.onmessage = (event) => {
      if (socket !== ws) return;
      const message = parseStreamMessage(event.data);
      if (!message) return;
      if (message.type === 'frame') {
        for (const listener of frameListeners) listener(message.data);
        return;
      }
      const patch: Partial<SessionState> = {};
      if (message.url !== undefined) patch.currentUrl = message.url;
      if (message.loading !== undefined) patch.loading = message.loading;
      state.setState(patch);
    };
  }

  /** Closes the stream and deletes the session at the service (resolves when the deletion is done or given up). */
  async function stop(): Promise<void> {
    run += 1;
    closeSocket();
    const ending = session;
    session = null;
    state.setState({ status: 'closed', loading: false });
    const token = deps.getToken();
    if (ending && token) await deleteRemote(token, ending);
  }

  return {
    state,
    start,
    stop,
    /** The egress country is fixed when the remote browser starts: the old session goes first, then a new one starts. */
    async restart(body: CreateSessionBody): Promise<void> {
      await stop();
      await start(body);
    },
    /** Sent only while the stream is open; dropped otherwise. */
    send(message: object): boolean {
      if (!socket || socket.readyState !== OPEN || state.getState().status !== 'live') return false;
      socket.send(JSON.stringify(message));
      return true;
    },
    onFrame(listener: (data: string) => void): () => void {
      frameListeners.add(listener);
      return () => frameListeners.delete(listener);
    },
    hasSession: () => session !== null,
  };
}

export type BrowserSessionController = ReturnType<typeof createBrowserSessionController>;
