import { describe, expect, it, vi } from 'vitest';
import { handlePageLoad, handlePreloadError, PRELOAD_RELOADED_KEY, RELOAD_MARKER_TTL_MS, type PreloadGuardEnv } from './preloadGuard';

function env(start = 1_000_000) {
  const data = new Map<string, string>();
  let now = start;
  const e: PreloadGuardEnv & { advance(ms: number): void; data: Map<string, string> } = {
    data,
    storage: {
      getItem: (k) => data.get(k) ?? null,
      setItem: (k, v) => void data.set(k, v),
      removeItem: (k) => void data.delete(k),
    },
    now: () => now,
    reload: vi.fn(),
    advance: (ms) => {
      now += ms;
    },
  };
  return e;
}

const event = () => ({ preventDefault: vi.fn() });

describe('preload-error guard', () => {
  it('reloads once per window, and lets a failure right after that reload surface', () => {
    const e = env();
    const first = event();
    expect(handlePreloadError(e, first)).toBe(true);
    expect(first.preventDefault).toHaveBeenCalled();
    expect(e.data.get(PRELOAD_RELOADED_KEY)).toBe('1000000');

    // The reloaded page loads; its bundle is still missing.
    e.advance(2_000);
    handlePageLoad(e);
    const second = event();
    expect(handlePreloadError(e, second)).toBe(false);
    expect(second.preventDefault).not.toHaveBeenCalled();
    expect(e.reload).toHaveBeenCalledTimes(1);
  });

  it('allows one more reload on a later visit (the next deployment)', () => {
    const e = env();
    handlePreloadError(e, event());
    e.advance(RELOAD_MARKER_TTL_MS + 1);
    handlePageLoad(e);
    expect(e.data.has(PRELOAD_RELOADED_KEY)).toBe(false);
    expect(handlePreloadError(e, event())).toBe(true);
    expect(e.reload).toHaveBeenCalledTimes(2);
  });

  it('clears a marker that is not a time', () => {
    const e = env();
    e.data.set(PRELOAD_RELOADED_KEY, 'garbage');
    handlePageLoad(e);
    expect(e.data.has(PRELOAD_RELOADED_KEY)).toBe(false);
  });
});
