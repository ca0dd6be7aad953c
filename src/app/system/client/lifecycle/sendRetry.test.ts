import { describe, expect, it } from 'vitest';
import { SEND_RETRY_MAX_ATTEMPTS, SEND_RETRY_MAX_DELAY_MS, sendRetryDelay } from './sendRetry';

const http = (httpStatus: number, extra: Record<string, unknown> = {}) => Object.assign(new Error('http'), { httpStatus, ...extra });
const unreachable = Object.assign(new Error('Failed to fetch'), { name: 'ConnectionError' });

describe('sendRetryDelay', () => {
  it.each([
    ['server unreachable, first failure', unreachable, 1, 1000],
    ['server unreachable, grows', unreachable, 3, 4000],
    ['server unreachable, capped', unreachable, 20, SEND_RETRY_MAX_DELAY_MS],
    ['server error', http(500), 2, 2000],
    ['gateway error', http(502), 1, 1000],
    ['timed out', Object.assign(new Error('timeout'), { name: 'AbortError' }), 1, 1000],
    ['rate limited with a hint', http(429, { data: { retry_after_ms: 1500 } }), 1, 1500],
    ['rate limited without a hint (the gate waits)', http(429), 1, 0],
    ['refused', http(403), 1, -1],
    ['bad request', http(400), 1, -1],
    ['too large', http(413, { errcode: 'M_TOO_LARGE' }), 1, -1],
    ['hostile error value', 'nope', 1, 1000],
  ])('%s', (_name, error, attempts, expected) => {
    expect(sendRetryDelay(error, attempts)).toBe(expected);
  });

  it('gives up after the last attempt, even while the server is unreachable', () => {
    expect(sendRetryDelay(unreachable, SEND_RETRY_MAX_ATTEMPTS - 1)).toBeGreaterThan(0);
    expect(sendRetryDelay(unreachable, SEND_RETRY_MAX_ATTEMPTS)).toBe(-1);
  });
});
