// The rules of drawing media: the thumbnail box, the labels of lengths and
// sizes, and the type a decrypted attachment is wrapped in.
import { safeMediaType } from '../../system/matrix';
import type { MediaKind } from './content';

export const THUMBNAIL_MAX_WIDTH = 300;
export const THUMBNAIL_MAX_HEIGHT = 400;
const DEFAULT_BOX = { width: 300, height: 200 };

/**
 * The box of a picture or video: at most 300 wide and 400 high, keeping the
 * ratio of `info.w` × `info.h` (300 × 200 without them).
 */
export function thumbnailBox(w: number | undefined, h: number | undefined): { width: number; height: number } {
  if (!w || !h || !(w > 0) || !(h > 0) || !Number.isFinite(w) || !Number.isFinite(h)) return { ...DEFAULT_BOX };
  let width = Math.min(w, THUMBNAIL_MAX_WIDTH);
  let height = (width * h) / w;
  if (height > THUMBNAIL_MAX_HEIGHT) {
    height = THUMBNAIL_MAX_HEIGHT;
    width = (THUMBNAIL_MAX_HEIGHT * w) / h;
  }
  return { width: Math.max(1, Math.round(width)), height: Math.max(1, Math.round(height)) };
}

/** Minutes and two-digit seconds ("1:05") of a length in ms. */
export function formatDuration(ms: number): string {
  const total = Math.max(0, Math.round((Number.isFinite(ms) ? ms : 0) / 1000));
  const minutes = Math.floor(total / 60);
  const seconds = total % 60;
  return `${minutes}:${String(seconds).padStart(2, '0')}`;
}

export type SizeUnit = 'b' | 'kb' | 'mb' | 'gb';

/** A byte count as a value and unit for "{{value}} KB"-style texts (one decimal below 10). */
export function fileSizeParts(bytes: number): { value: string; unit: SizeUnit } {
  const n = Number.isFinite(bytes) && bytes > 0 ? bytes : 0;
  if (n < 1024) return { value: String(Math.round(n)), unit: 'b' };
  const units: SizeUnit[] = ['kb', 'mb', 'gb'];
  let v = n / 1024;
  let i = 0;
  while (v >= 1024 && i < units.length - 1) {
    v /= 1024;
    i += 1;
  }
  return { value: v < 10 ? v.toFixed(1) : String(Math.round(v)), unit: units[i] };
}

const FALLBACK_TYPES: Partial<Record<MediaKind, string>> = {
  image: 'image/jpeg',
  sticker: 'image/png',
  video: 'video/mp4',
  audio: 'audio/webm',
  voice: 'audio/webm',
};

/**
 * The type decrypted bytes are wrapped in: the sender's `mimetype` (else the
 * kind's usual type) when it is an allow-listed picture, video or audio type,
 * anything else opaque bytes.
 */
export function decryptedMediaType(mimetype: string | undefined, kind: MediaKind | null): string {
  const wanted = mimetype ?? (kind ? FALLBACK_TYPES[kind] : undefined);
  return safeMediaType(wanted);
}
