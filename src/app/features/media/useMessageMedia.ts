// The media of one message as its bubble draws it: encrypted attachments are
// downloaded from the homeserver's authenticated endpoint, checked, decrypted
// and wrapped under an allow-listed type; plain media is drawn from the
// authenticated thumbnail or download. Local addresses are released when the
// bubble goes away or its content changes.
import { useEffect, useMemo, useState } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { downloadMedia, mxcUrlToHttp, useAuthenticatedMediaState, useObjectURL } from '../../system/matrix';
import { decryptAttachment, type ParsedEncryptedFile } from './attachmentCrypto';
import { hasMediaSource, readMediaContent, type MediaContentView, type MediaKind } from './content';
import { decryptedMediaType } from './rules';

/** Width and height (CSS px) of the thumbnail asked for plain pictures. */
export const PLAIN_THUMBNAIL_SIZE = 320;

export interface DecryptedAttachment {
  blob?: Blob;
  url?: string;
  unavailable: boolean;
}

/** Downloads, checks and decrypts one encrypted file; null `file` or a failure makes it unavailable. */
export async function fetchDecryptedBlob(
  client: Pick<MatrixClient, 'baseUrl' | 'getAccessToken'>,
  file: ParsedEncryptedFile,
  type: string,
  signal?: AbortSignal,
): Promise<Blob> {
  const httpUrl = mxcUrlToHttp(client, file.url);
  if (!httpUrl) throw new Error('Attachment has no media address');
  const { bytes } = await downloadMedia(client, httpUrl, { signal });
  const plain = await decryptAttachment(bytes, file);
  return new Blob([plain], { type });
}

/**
 * The decrypted data of an encrypted attachment while the caller is drawn.
 * `enabled` false (or no record) fetches nothing.
 */
export function useDecryptedAttachment(
  enabled: boolean,
  view: MediaContentView,
  client: MatrixClient,
  kind: MediaKind | null = view.kind,
): DecryptedAttachment {
  const file = enabled && view.isEncrypted ? view.file : null;
  const type = decryptedMediaType(view.mimetype, kind);
  // One download per record, not per redraw.
  const key = file ? `${file.url}|${Array.from(file.sha256).join(',')}` : '';
  const [result, setResult] = useState<{ key: string; blob?: Blob; failed: boolean }>({ key: '', failed: false });
  useEffect(() => {
    if (!file) return;
    const controller = new AbortController();
    fetchDecryptedBlob(client, file, type, controller.signal).then(
      (blob) => !controller.signal.aborted && setResult({ key, blob, failed: false }),
      (err) => {
        if (controller.signal.aborted) return;
        console.warn('[Media] Attachment download/decrypt failed', err instanceof Error ? err.message : err);
        setResult({ key, failed: true });
      },
    );
    return () => controller.abort();
    // `file` is identified by `key`.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [client, key, type]);
  const current = result.key === key ? result : { key, failed: false };
  const url = useObjectURL(current.blob);
  if (enabled && view.isEncrypted && !view.file) return { unavailable: true };
  return { blob: current.blob, url: current.blob ? url : undefined, unavailable: current.failed };
}

export interface MessageMedia {
  view: MediaContentView;
  /** Local address of the picture drawn in the bubble (thumbnail, or the whole picture). */
  pictureUrl?: string;
  /** Local address of audio to play. */
  audioUrl?: string;
  /** The decrypted bytes of an encrypted attachment (viewer, saving). */
  blob?: Blob;
  /** The authenticated download address of plain media (viewer, saving). */
  httpUrl?: string;
  /** The picture or audio failed to load. */
  failed: boolean;
  /** Encrypted media that cannot be shown, or media without any valid source. */
  unavailable: boolean;
}

/**
 * The media of a message content. Pictures, stickers and audio load at once;
 * videos and files load only when opened or saved (a long video is not
 * fetched for a bubble that is merely scrolled past).
 */
export function useMessageMedia(content: unknown, eventType: string, client: MatrixClient): MessageMedia {
  const view = useMemo(() => readMediaContent(content, eventType), [content, eventType]);
  const kind = view.kind;
  const eager = kind === 'image' || kind === 'sticker' || kind === 'audio' || kind === 'voice';
  const decrypted = useDecryptedAttachment(eager, view, client);

  const plainThumb = !view.isEncrypted ? plainAddress(client, view) : undefined;
  const loaded = useAuthenticatedMediaState(client, plainThumb);
  const httpUrl = !view.isEncrypted ? mxcUrlToHttp(client, view.mxc) : undefined;

  const unavailable = kind !== null && kind !== 'file' && (view.isEncrypted ? decrypted.unavailable : !hasMediaSource(view));
  const local = view.isEncrypted ? decrypted.url : loaded.src;
  const isAudio = kind === 'audio' || kind === 'voice';
  return {
    view,
    pictureUrl: !isAudio ? local : undefined,
    audioUrl: isAudio ? local : undefined,
    blob: decrypted.blob,
    httpUrl,
    failed: !view.isEncrypted && loaded.failed,
    unavailable,
  };
}

/**
 * The authenticated address a plain bubble draws: a thumbnail for pictures,
 * the sender's thumbnail for videos, the whole file for stickers and audio.
 */
function plainAddress(client: MatrixClient, view: MediaContentView): string | undefined {
  if (view.kind === 'video') return view.thumbnailMxc ? mxcUrlToHttp(client, view.thumbnailMxc) : undefined;
  if (view.kind === 'file' || view.kind === null) return undefined;
  if (view.kind === 'image') {
    if (view.thumbnailMxc) return mxcUrlToHttp(client, view.thumbnailMxc);
    // Animated pictures lose their motion in a thumbnail.
    if (view.mimetype === 'image/gif' || view.mimetype === 'image/webp') return mxcUrlToHttp(client, view.mxc);
    return mxcUrlToHttp(client, view.mxc, { width: PLAIN_THUMBNAIL_SIZE, height: PLAIN_THUMBNAIL_SIZE, method: 'scale' });
  }
  return mxcUrlToHttp(client, view.mxc);
}
