// The media parts of a message bubble: the unavailable placeholder, the
// picture or video box that opens the viewer, the audio player (voice
// messages with their waveform), the file card with its download, and
// stickers.
import { useEffect, useRef, useState } from 'react';
import { Download, File as FileIcon, ImageOff, Mic, Play } from 'lucide-react';
import type { MatrixClient } from 'matrix-js-sdk';
import { useTranslation } from '../../shared/i18n';
import { Icon, Spinner, cx } from '../../shared/ui';
import { OPAQUE_MEDIA_TYPE, downloadMedia, mxcUrlToHttp } from '../../system/matrix';
import { hasMediaSource, type MediaContentView } from './content';
import { decryptedMediaType, fileSizeParts, formatDuration, thumbnailBox } from './rules';
import { fetchDecryptedBlob, type MessageMedia } from './useMessageMedia';
import { openMediaViewer, type MediaViewerSource } from './viewerStore';

export interface BubbleMediaProps {
  client: MatrixClient;
  media: MessageMedia;
  senderName: string;
  timestamp: number;
}

/** The media part of a bubble, or nothing for a message without one. */
export function BubbleMedia({ client, media, senderName, timestamp }: BubbleMediaProps) {
  const { view } = media;
  if (view.kind === null) return null;
  if (view.kind === 'file') return <FileCard client={client} view={view} />;
  if (media.unavailable) return <MediaUnavailable body={view.body} />;
  switch (view.kind) {
    case 'image':
    case 'video':
    case 'sticker':
      return <MediaThumbnail client={client} media={media} senderName={senderName} timestamp={timestamp} />;
    case 'audio':
    case 'voice':
      return <AudioPlayer media={media} />;
  }
}

export function MediaUnavailable({ body }: { body: string }) {
  const { t } = useTranslation();
  return (
    <div className="vy-media-unavailable" data-testid="media-unavailable">
      <Icon icon={ImageOff} size={20} />
      <span className="vy-media-unavailable__text">
        <span className="vy-media-unavailable__name">{body || t('media.attachment')}</span>
        <span>{t('media.unavailable')}</span>
      </span>
    </div>
  );
}

/** Stickers draw smaller than pictures. */
const STICKER_MAX = 200;

function stickerBox(w?: number, h?: number): { width: number; height: number } {
  if (!w || !h) return { width: STICKER_MAX, height: STICKER_MAX };
  const scale = Math.min(1, STICKER_MAX / Math.max(w, h));
  return { width: Math.max(1, Math.round(w * scale)), height: Math.max(1, Math.round(h * scale)) };
}

function viewerSource(client: MatrixClient, media: MessageMedia): MediaViewerSource | undefined {
  const { view } = media;
  if (media.blob) return { blob: media.blob };
  if (view.isEncrypted && view.file) {
    const file = view.file;
    const type = decryptedMediaType(view.mimetype, view.kind);
    return { load: (signal) => fetchDecryptedBlob(client, file, type, signal) };
  }
  return media.httpUrl ? { httpUrl: media.httpUrl } : undefined;
}

function MediaThumbnail({ client, media, senderName, timestamp }: BubbleMediaProps) {
  const { t } = useTranslation();
  const { view, pictureUrl } = media;
  const isVideo = view.kind === 'video';
  const isSticker = view.kind === 'sticker';
  const box = isSticker ? stickerBox(view.width, view.height) : thumbnailBox(view.width, view.height);
  const [loadState, setLoadState] = useState<{ url?: string; state?: 'loaded' | 'failed' }>({});
  const state = loadState.url === pictureUrl ? loadState.state : undefined;
  const failed = media.failed || state === 'failed';
  const alt = view.body || t('media.media');
  const source = viewerSource(client, media);

  const open = () => {
    if (!source) return;
    openMediaViewer({ type: isVideo ? 'video' : 'image', source, filename: view.body || undefined, sender: senderName, timestamp });
  };
  // A video without a picture of its own shows only the play mark until it is opened.
  const waiting = !failed && (pictureUrl ? state !== 'loaded' : !isVideo);
  return (
    <button
      type="button"
      className={cx('vy-media-box', isSticker && 'vy-media-box--sticker', isVideo && 'vy-media-box--video')}
      style={{ width: box.width, height: box.height }}
      onClick={open}
      disabled={!source}
      aria-label={isVideo ? t('media.play_video', { name: alt }) : alt}
      data-testid={isSticker ? 'sticker' : 'media-thumbnail'}
      data-state={failed ? 'failed' : state ?? 'loading'}
    >
      {pictureUrl && !failed && (
        <img
          src={pictureUrl}
          alt={alt}
          draggable={false}
          onLoad={() => setLoadState({ url: pictureUrl, state: 'loaded' })}
          onError={() => setLoadState({ url: pictureUrl, state: 'failed' })}
        />
      )}
      {waiting && <Spinner size="sm" className="vy-media-box__spinner" />}
      {failed && <span className="vy-media-box__failed">{t('media.failed_to_load')}</span>}
      {isVideo && !failed && (
        <span className="vy-media-box__play" aria-hidden>
          <Icon icon={Play} size={22} />
        </span>
      )}
    </button>
  );
}

function Waveform({ samples }: { samples: readonly number[] }) {
  return (
    <span className="vy-waveform" aria-hidden>
      {samples.map((v, i) => (
        <span key={i} className="vy-waveform__bar" style={{ height: `${Math.max(8, Math.round((v / 1024) * 100))}%` }} />
      ))}
    </span>
  );
}

function AudioPlayer({ media }: { media: MessageMedia }) {
  const { t } = useTranslation();
  const { view, audioUrl } = media;
  const voice = view.kind === 'voice';
  return (
    <div className={cx('vy-audio', voice && 'vy-audio--voice')} data-testid={voice ? 'voice-message' : 'audio-message'}>
      <Icon icon={Mic} size={18} className="vy-audio__icon" />
      <div className="vy-audio__main">
        {voice && view.waveform && <Waveform samples={view.waveform} />}
        {audioUrl ? (
          <audio className="vy-audio__player" src={audioUrl} controls preload="metadata" aria-label={voice ? t('media.voice_message') : view.body || t('media.audio')} />
        ) : media.failed ? (
          <span className="vy-audio__failed">{t('media.failed_to_load')}</span>
        ) : (
          <Spinner size="sm" />
        )}
      </div>
      {view.durationMs !== undefined && (
        <span className="vy-audio__duration" data-testid="audio-duration">
          {formatDuration(view.durationMs)}
        </span>
      )}
    </div>
  );
}

/** How long a saved file's address stays valid after the save started. */
const SAVE_URL_LIFETIME_MS = 60_000;

/** Hands bytes to the browser's download under `name`. */
export function saveBlob(blob: Blob, name: string): void {
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = name || 'download';
  a.rel = 'noopener';
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), SAVE_URL_LIFETIME_MS);
}

function FileCard({ client, view }: { client: MatrixClient; view: MediaContentView }) {
  const { t } = useTranslation();
  const [state, setState] = useState<'idle' | 'saving' | 'failed'>('idle');
  const live = useRef(true);
  useEffect(() => () => void (live.current = false), []);
  const name = view.filename || view.body || t('media.attachment');
  const size = view.size !== undefined ? fileSizeParts(view.size) : null;
  const canSave = hasMediaSource(view);

  const save = async () => {
    setState('saving');
    try {
      let blob: Blob;
      if (view.isEncrypted && view.file) {
        blob = await fetchDecryptedBlob(client, view.file, OPAQUE_MEDIA_TYPE);
      } else {
        const httpUrl = mxcUrlToHttp(client, view.mxc);
        if (!httpUrl) throw new Error('no media address');
        const { bytes } = await downloadMedia(client, httpUrl);
        blob = new Blob([bytes], { type: OPAQUE_MEDIA_TYPE });
      }
      saveBlob(blob, name);
      if (live.current) setState('idle');
    } catch (err) {
      console.warn('[Media] File download failed', err instanceof Error ? err.message : err);
      if (live.current) setState('failed');
    }
  };

  return (
    <div className="vy-file-card" data-testid="file-card">
      <Icon icon={FileIcon} size={24} className="vy-file-card__icon" />
      <div className="vy-file-card__text">
        <span className="vy-file-card__name" data-testid="file-name">
          {name}
        </span>
        {size && (
          <span className="vy-file-card__size" data-testid="file-size">
            {t(`media.size_${size.unit}`, { value: size.value })}
          </span>
        )}
        {state === 'failed' && (
          <span className="vy-file-card__error" role="alert">
            {t('media.download_failed')}
          </span>
        )}
      </div>
      {canSave && (
        <button type="button" className="vy-file-card__save" onClick={() => void save()} disabled={state === 'saving'} aria-label={t('media.download_named', { name })} title={t('media.download')}>
          {state === 'saving' ? <Spinner size="sm" /> : <Icon icon={Download} size={18} />}
        </button>
      )}
    </div>
  );
}
