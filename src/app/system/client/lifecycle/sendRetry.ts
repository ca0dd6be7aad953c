// When the library's send queue tries a message again. A message written
// while the server cannot be reached stays pending and goes out, in order,
// once it is back; only after a few minutes of trying is it marked failed
// (the timeline then offers "Retry"). Answers that no retry can change fail at
// once. Retrying is safe: a message keeps its transaction id, which the server
// uses to drop a repeat.
import type { MatrixEvent } from 'matrix-js-sdk';

/** The longest pause between two tries. */
export const SEND_RETRY_MAX_DELAY_MS = 5000;
/** Tries before a message is marked failed (about four minutes at the longest pause). */
export const SEND_RETRY_MAX_ATTEMPTS = 50;

interface SendErrorLike {
  name?: unknown;
  httpStatus?: unknown;
  errcode?: unknown;
  data?: { retry_after_ms?: unknown };
}

/** The wait in ms before the next try, or -1 to give up; `attempts` counts the tries made, the failed one included. */
export function sendRetryDelay(error: unknown, attempts: number): number {
  if (attempts >= SEND_RETRY_MAX_ATTEMPTS) return -1;
  const e = (error && typeof error === 'object' ? error : {}) as SendErrorLike;
  const status = typeof e.httpStatus === 'number' ? e.httpStatus : null;
  if (e.errcode === 'M_TOO_LARGE' || e.name === 'M_TOO_LARGE') return -1;
  if (status === 429) {
    // The page's request gate holds the request for the announced window itself.
    const hinted = typeof e.data?.retry_after_ms === 'number' ? e.data.retry_after_ms : 0;
    return Math.max(0, Math.min(hinted, 120_000));
  }
  if (status !== null && status >= 400 && status < 500) return -1;
  // Unreachable (no status), a server error (5xx) or a request that timed out.
  return Math.min(1000 * 2 ** Math.max(0, attempts - 1), SEND_RETRY_MAX_DELAY_MS);
}

/** The retry function in the shape the library's scheduler calls it. */
export function sendRetryAlgorithm(_event: MatrixEvent, attempts: number, error: unknown): number {
  return sendRetryDelay(error, attempts);
}
