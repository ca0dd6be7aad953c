import { describe, expect, it } from 'vitest';
import { base64Bytes, createFramePainter } from './painter';

/** A canvas stand-in that records what it was given. */
function fakeCanvas() {
  const shown: number[] = [];
  const canvas = {
    width: 0,
    height: 0,
    dataset: {} as Record<string, string>,
    getContext: () => ({ transferFromImageBitmap: (b: { id: number }) => shown.push(b.id) }),
  };
  return { canvas: canvas as unknown as HTMLCanvasElement, shown };
}

describe('frame painter', () => {
  it('decodes base64 as the platform does', () => {
    expect([...base64Bytes(btoa('\u0000\u00ff\u0010'))]).toEqual([0, 255, 16]);
  });

  it('keeps two decodes in flight, the newest frame waiting; an older frame that decodes late is not shown over a newer one', async () => {
    const { canvas, shown } = fakeCanvas();
    const resolvers: Array<() => void> = [];
    let id = 0;
    const decode = () =>
      new Promise<ImageBitmap>((resolve) => {
        const bitmap = { id: (id += 1), width: 4, height: 2, close: () => undefined } as unknown as ImageBitmap;
        resolvers.push(() => resolve(bitmap));
      });
    const painter = createFramePainter(() => canvas, decode);
    for (const frame of ['AA==', 'AQ==', 'Ag==', 'Aw==']) painter.paint(frame);
    expect(resolvers).toHaveLength(2);
    resolvers[1]();
    await new Promise((r) => setTimeout(r, 0));
    // The newest waiting frame starts as soon as a decode ends.
    expect(resolvers).toHaveLength(3);
    resolvers[0]();
    resolvers[2]();
    await new Promise((r) => setTimeout(r, 0));
    expect(shown).toEqual([2, 3]);
    expect(painter.painted).toBe(2);
    expect(canvas.dataset.frames).toBe('2');
    expect([canvas.width, canvas.height]).toEqual([4, 2]);
  });

  it('a frame that does not decode is skipped', async () => {
    const { canvas, shown } = fakeCanvas();
    const painter = createFramePainter(() => canvas, () => Promise.reject(new Error('bad jpeg')));
    painter.paint('%%%');
    painter.paint('AA==');
    await new Promise((r) => setTimeout(r, 0));
    expect(shown).toEqual([]);
    expect(painter.painted).toBe(0);
  });
});
