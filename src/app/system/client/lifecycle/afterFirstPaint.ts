// Start-up work that no first screen needs runs once the messenger has been
// painted, so that it does not delay the first frame.

/** The longest wait: a hidden page gets no animation frames. */
export const AFTER_PAINT_FALLBACK_MS = 1000;

interface PaintScheduler {
  requestAnimationFrame?: (callback: () => void) => unknown;
  setTimeout: (callback: () => void, ms: number) => unknown;
}

/** Runs `work` after the next frame has been painted (or after the fallback wait), once. */
export function afterFirstPaint(work: () => void, scheduler: PaintScheduler = globalThis as unknown as PaintScheduler): void {
  let done = false;
  const run = () => {
    if (done) return;
    done = true;
    work();
  };
  // The frame callback runs before that frame paints; the task queued from it runs after.
  scheduler.requestAnimationFrame?.(() => scheduler.setTimeout(run, 0));
  scheduler.setTimeout(run, AFTER_PAINT_FALLBACK_MS);
}
