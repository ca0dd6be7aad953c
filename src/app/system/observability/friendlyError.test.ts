import { describe, expect, it } from 'vitest';
import { toFriendlyErrorMessage } from './friendlyError';

const FALLBACK = 'Something went wrong.';
const err = (message: string, extra: Record<string, unknown> = {}) => Object.assign(new Error(message), extra);

describe('toFriendlyErrorMessage', () => {
  it.each<[string, unknown, string]>([
    ['not an error', 'oops', FALLBACK],
    ['undefined', undefined, FALLBACK],
    ['rate limited, 1 s', err('x', { errcode: 'M_LIMIT_EXCEEDED', data: { retry_after_ms: 800 } }), 'The server is receiving too many requests. Try again in 1 second.'],
    ['rate limited, rounds up', err('x', { httpStatus: 429, data: { retry_after_ms: 2001 } }), 'The server is receiving too many requests. Try again in 3 seconds.'],
    ['rate limited, top-level wait', { errcode: 'M_LIMIT_EXCEEDED', retry_after_ms: 5000, message: 'x' }, 'The server is receiving too many requests. Try again in 5 seconds.'],
    ['rate limited without a wait', err('x', { httpStatus: 429 }), 'The server is receiving too many requests. Wait a minute and try again.'],
    ['forbidden code', err('x', { errcode: 'M_FORBIDDEN' }), 'The server refused this action. Check your permissions and try again.'],
    ['forbidden status', err('x', { httpStatus: 403 }), 'The server refused this action. Check your permissions and try again.'],
    ['unauthorized', err('x', { httpStatus: 401 }), 'Authentication is required to continue.'],
    ['unauthorized code', err('x', { errcode: 'M_UNAUTHORIZED' }), 'Authentication is required to continue.'],
    ['fetch failed', new TypeError('fetch failed'), 'Network error. Check your connection and try again.'],
    ['connection error', Object.assign(new Error('socket'), { name: 'ConnectionError' }), 'Network error. Check your connection and try again.'],
    ['trailing address removed', err('Room not found (https://hs.example/_matrix/client/v3/rooms/x)'), 'Room not found'],
    ['only an address', err(' (http://hs.example/x) '), FALLBACK],
    ['empty message', err(''), FALLBACK],
    ['plain message', err('Upload too large'), 'Upload too large'],
  ])('%s', (_name, error, text) => {
    expect(toFriendlyErrorMessage(error, FALLBACK)).toBe(text);
  });
});
