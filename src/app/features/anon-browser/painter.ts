// Draws stream frames into a canvas as they come, without the screen being
// redrawn: each frame is decoded off the main thread (createImageBitmap) and
// painted; when frames arrive faster than they decode, only the newest waits.
// The canvas counts what it painted in `data-frames`.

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
  /** Frames painted so far. */
  readonly painted: number;
}

export function createFramePainter(canvas: () => HTMLCanvasElement | null, onFirstFrame?: () => void): FramePainter {
  let pending: string | null = null;
  let busy = false;
  let painted = 0;

  async function pump(): Promise<void> {
    busy = true;
    while (pending !== null) {
      const data = pending;
      pending = null;
      const target = canvas();
      if (!target) continue;
      let bitmap: ImageBitmap | null = null;
      try {
        bitmap = await createImageBitmap(new Blob([base64Bytes(data)], { type: 'image/jpeg' }));
        if (target.width !== bitmap.width || target.height !== bitmap.height) {
          target.width = bitmap.width;
          target.height = bitmap.height;
        }
        target.getContext('2d')?.drawImage(bitmap, 0, 0);
        painted += 1;
        target.dataset.frames = String(painted);
        if (painted === 1) onFirstFrame?.();
      } catch {
        // A frame that does not decode is skipped; the next one replaces it anyway.
      } finally {
        bitmap?.close();
      }
    }
    busy = false;
  }

  return {
    paint(data) {
      pending = data;
      if (!busy) void pump();
    },
    get painted() {
      return painted;
    },
  };
}
