// Draws stream frames into a canvas as they come, without the screen being
// redrawn: frames are decoded off the main thread (createImageBitmap), two at
// a time, and handed to the canvas without a copy (a bitmap renderer). When
// frames come faster than they decode, only the newest waits; a frame that
// decodes after a newer one was shown is dropped. The canvas counts what it
// showed in `data-frames`.

/** Base64 to bytes. */
export function base64Bytes(data: string): Uint8Array<ArrayBuffer> {
  const fromBase64 = (Uint8Array as unknown as { fromBase64?: (text: string) => Uint8Array<ArrayBuffer> }).fromBase64;
  if (fromBase64) return fromBase64(data);
  const binary = atob(data);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

export interface FramePainter {
  paint(data: string): void;
  /** Frames shown so far. */
  readonly painted: number;
}

/** Decodes in flight at once: the decoder runs off the main thread, so two keep it busy without piling up. */
const MAX_IN_FLIGHT = 2;

type Target = HTMLCanvasElement;

function show(target: Target, bitmap: ImageBitmap): void {
  if (target.width !== bitmap.width || target.height !== bitmap.height) {
    target.width = bitmap.width;
    target.height = bitmap.height;
  }
  const renderer = target.getContext('bitmaprenderer');
  if (renderer) {
    renderer.transferFromImageBitmap(bitmap);
    return;
  }
  target.getContext('2d')?.drawImage(bitmap, 0, 0);
  bitmap.close();
}

export function createFramePainter(canvas: () => Target | null, decode: (bytes: Uint8Array<ArrayBuffer>) => Promise<ImageBitmap> = (bytes) => createImageBitmap(new Blob([bytes], { type: 'image/jpeg' }))): FramePainter {
  let pending: string | null = null;
  let inFlight = 0;
  let sequence = 0;
  let shown = 0;
  let painted = 0;

  function pump(): void {
    while (pending !== null && inFlight < MAX_IN_FLIGHT) {
      const data = pending;
      pending = null;
      const number = ++sequence;
      inFlight += 1;
      let bytes: Uint8Array<ArrayBuffer>;
      try {
        bytes = base64Bytes(data);
      } catch {
        inFlight -= 1;
        continue;
      }
      decode(bytes)
        .then((bitmap) => {
          const target = canvas();
          if (!target || number < shown) {
            bitmap.close();
            return;
          }
          shown = number;
          show(target, bitmap);
          painted += 1;
          target.dataset.frames = String(painted);
        })
        // A frame that does not decode is skipped; the next one replaces it anyway.
        .catch(() => undefined)
        .finally(() => {
          inFlight -= 1;
          pump();
        });
    }
  }

  return {
    paint(data) {
      pending = data;
      pump();
    },
    get painted() {
      return painted;
    },
  };
}
