// Pixel size and length of a file about to be sent, read by decoding it in
// the web view. A file that cannot be decoded (or takes too long) gets none.
export interface MediaInfo {
  width?: number;
  height?: number;
  durationMs?: number;
}

/** How long decoding one file may take before it is sent without its size. */
export const MEDIA_INFO_TIMEOUT_MS = 10_000;

function withTimeout<T>(work: Promise<T>, ms: number, fallback: T): Promise<T> {
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve(fallback), ms);
    work.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      () => {
        clearTimeout(timer);
        resolve(fallback);
      },
    );
  });
}

const whole = (n: number) => (Number.isFinite(n) && n > 0 ? Math.round(n) : undefined);

async function imageSize(file: Blob): Promise<MediaInfo> {
  if (typeof createImageBitmap === 'function') {
    const bitmap = await createImageBitmap(file);
    try {
      return { width: whole(bitmap.width), height: whole(bitmap.height) };
    } finally {
      bitmap.close();
    }
  }
  return {};
}

function videoInfo(file: Blob): Promise<MediaInfo> {
  return new Promise((resolve, reject) => {
    const url = URL.createObjectURL(file);
    const video = document.createElement('video');
    const done = (fn: () => void) => {
      video.removeAttribute('src');
      video.load();
      URL.revokeObjectURL(url);
      fn();
    };
    video.preload = 'metadata';
    video.muted = true;
    video.onloadedmetadata = () =>
      done(() =>
        resolve({
          width: whole(video.videoWidth),
          height: whole(video.videoHeight),
          durationMs: Number.isFinite(video.duration) ? Math.round(video.duration * 1000) : undefined,
        }),
      );
    video.onerror = () => done(() => reject(new Error('video could not be read')));
    video.src = url;
  });
}

/** The size of a picture, or size and length of a video; nothing for other files. */
export function readMediaInfo(file: File, timeoutMs = MEDIA_INFO_TIMEOUT_MS): Promise<MediaInfo> {
  if (file.type.startsWith('image/')) return withTimeout(imageSize(file), timeoutMs, {});
  if (file.type.startsWith('video/')) return withTimeout(videoInfo(file), timeoutMs, {});
  return Promise.resolve({});
}
