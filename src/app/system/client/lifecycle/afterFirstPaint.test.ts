import { describe, expect, it, vi } from 'vitest';
import { AFTER_PAINT_FALLBACK_MS, afterFirstPaint } from './afterFirstPaint';

describe('afterFirstPaint', () => {
  it('runs once, in the task after the next frame, or after the fallback wait when no frame comes', () => {
    vi.useFakeTimers();
    try {
      const frames: Array<() => void> = [];
      const work = vi.fn();
      afterFirstPaint(work, { requestAnimationFrame: (cb) => frames.push(cb), setTimeout: (cb, ms) => setTimeout(cb, ms) });
      expect(work).not.toHaveBeenCalled();
      frames[0]();
      expect(work).not.toHaveBeenCalled(); // not inside the frame callback
      vi.advanceTimersByTime(0);
      expect(work).toHaveBeenCalledTimes(1);
      vi.advanceTimersByTime(AFTER_PAINT_FALLBACK_MS);
      expect(work).toHaveBeenCalledTimes(1);

      const hidden = vi.fn();
      afterFirstPaint(hidden, { requestAnimationFrame: () => undefined, setTimeout: (cb, ms) => setTimeout(cb, ms) });
      vi.advanceTimersByTime(AFTER_PAINT_FALLBACK_MS - 1);
      expect(hidden).not.toHaveBeenCalled();
      vi.advanceTimersByTime(1);
      expect(hidden).toHaveBeenCalledTimes(1);
    } finally {
      vi.useRealTimers();
    }
  });
});
