// The full-screen media viewer: the sender and time on top with "Download"
// and "Close", the picture fitted into the screen or the video playing with
// its controls. A click beside the picture, or Escape from anywhere, closes it.
import { useEffect, useRef, useState } from 'react';
import { Download, X } from 'lucide-react';
import type { MatrixClient } from 'matrix-js-sdk';
import { formatTime } from '../../entities/message';
import { useTranslation } from '../../shared/i18n';
import { IconButton, Overlay, Spinner, useFocusTrap } from '../../shared/ui';
import { useAuthenticatedMediaState, useObjectURL } from '../../system/matrix';
import { closeMediaViewer, useMediaViewerData, useMediaViewerSeq, type MediaViewerData, type MediaViewerSource } from './viewerStore';

/** The local address of the viewer's source, loading it when needed. */
function useViewerSource(client: MatrixClient, source: MediaViewerSource): { url?: string; failed: boolean } {
  const [loaded, setLoaded] = useState<{ blob?: Blob; failed: boolean }>({ failed: false });
  const load = 'load' in source ? source.load : undefined;
  useEffect(() => {
    if (!load) return;
    const controller = new AbortController();
    load(controller.signal).then(
      (blob) => !controller.signal.aborted && setLoaded({ blob, failed: false }),
      (err) => {
        if (controller.signal.aborted) return;
        console.warn('[MediaViewer] Attachment download/decrypt failed', err instanceof Error ? err.message : err);
        setLoaded({ failed: true });
      },
    );
    return () => controller.abort();
  }, [load]);
  const localUrl = useObjectURL('blob' in source ? source.blob : loaded.blob);
  const remote = useAuthenticatedMediaState(client, 'httpUrl' in source ? source.httpUrl : undefined);
  if ('httpUrl' in source) return { url: remote.src, failed: remote.failed };
  return { url: localUrl, failed: loaded.failed };
}

export interface MediaViewerProps {
  client: MatrixClient;
  data: MediaViewerData;
  onClose: () => void;
}

export function MediaViewer({ client, data, onClose }: MediaViewerProps) {
  const { t } = useTranslation();
  const ref = useRef<HTMLDivElement>(null);
  const { url, failed } = useViewerSource(client, data.source);
  useFocusTrap(ref, true);

  // Escape closes the viewer from anywhere, and goes no further.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopPropagation();
      onClose();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [onClose]);

  const name = data.filename || 'download';
  return (
    <Overlay placement="cover" dim={false} className="vy-media-viewer-layer">
      <div ref={ref} className="vy-media-viewer" role="dialog" aria-modal="true" aria-label={data.filename || t('media.viewer')} tabIndex={-1} data-testid="media-viewer">
        <header className="vy-media-viewer__header">
          <div className="vy-media-viewer__who">
            {data.sender && <span className="vy-media-viewer__sender">{data.sender}</span>}
            {data.timestamp !== undefined && <span className="vy-media-viewer__time">{formatTime(data.timestamp, t)}</span>}
          </div>
          {url ? (
            <a className="vy-button vy-icon-button vy-button--ghost vy-button--md vy-media-viewer__tool" href={url} download={name} aria-label={t('media.download')} title={t('media.download')}>
              <Download size={18} aria-hidden />
            </a>
          ) : (
            <IconButton icon={Download} label={t('media.download')} disabled className="vy-media-viewer__tool" />
          )}
          <IconButton icon={X} label={t('common.close')} onClick={onClose} className="vy-media-viewer__tool" data-autofocus />
        </header>
        <div className="vy-media-viewer__stage">
          <button type="button" className="vy-media-viewer__backdrop" aria-label={t('media.close_viewer')} tabIndex={-1} onClick={onClose} />
          {failed ? (
            <p className="vy-media-viewer__status">{t('media.unavailable')}</p>
          ) : !url ? (
            <Spinner size="lg" label={t('media.loading')} />
          ) : data.type === 'video' ? (
            <video className="vy-media-viewer__media" src={url} controls autoPlay data-testid="media-viewer-video" />
          ) : (
            <img className="vy-media-viewer__media" src={url} alt={data.filename ?? t('media.media')} draggable={false} data-testid="media-viewer-image" />
          )}
        </div>
      </div>
    </Overlay>
  );
}

/** The page's viewer, drawn while one is open. */
export function MediaViewerHost({ client }: { client: MatrixClient }) {
  const data = useMediaViewerData();
  const seq = useMediaViewerSeq();
  if (!data) return null;
  return <MediaViewer key={seq} client={client} data={data} onClose={closeMediaViewer} />;
}
