import { describe, expect, it } from 'vitest';
import { holdStartupRequests, isDeferredAtStart } from './deferredRequests';

const BASE = 'https://hs.example/base';

describe('requests that wait for the first sync', () => {
  it.each([
    { method: 'GET', path: '/_matrix/client/v3/voip/turnServer', deferred: true },
    { method: 'GET', path: '/_matrix/client/v3/capabilities', deferred: true },
    { method: 'GET', path: '/_matrix/client/unstable/org.matrix.msc4143/rtc/transports', deferred: true },
    { method: 'PUT', path: '/_matrix/client/v3/presence/%40me%3Ahs.example/status', deferred: true },
    { method: 'GET', path: '/_matrix/client/v3/room_keys/version', deferred: true },
    { method: 'POST', path: '/_matrix/client/v3/user/%40me%3Ahs.example/filter', deferred: true },
    { method: 'GET', path: '/_matrix/client/v3/pushrules/', deferred: true },
    // What the first sync or a user's action needs goes at once.
    { method: 'GET', path: '/_matrix/client/v3/sync', deferred: false },
    { method: 'GET', path: '/_matrix/client/versions', deferred: false },
    { method: 'POST', path: '/_matrix/client/v3/keys/upload', deferred: false },
    { method: 'GET', path: '/_matrix/client/v3/presence/%40me%3Ahs.example/status', deferred: false },
    { method: 'GET', path: '/_matrix/client/v3/user/%40me%3Ahs.example/filter/7', deferred: false },
    { method: 'POST', path: '/_matrix/client/v3/room_keys/version', deferred: false },
    { method: 'PUT', path: '/_matrix/client/v3/pushrules/global/override/x', deferred: false },
  ])('$method $path → $deferred', ({ method, path, deferred }) => {
    expect(isDeferredAtStart(method, `${BASE}${path}?x=1`, BASE)).toBe(deferred);
    // Another server's requests are never held.
    expect(isDeferredAtStart(method, `https://other.example/base${path}`, BASE)).toBe(false);
  });

  function recorder() {
    const sent: string[] = [];
    const fetchFn = (async (input: RequestInfo | URL) => {
      sent.push(new URL(String(input)).pathname);
      return new Response('{}');
    }) as typeof fetch;
    return { sent, fetchFn };
  }

  it('holds the deferred ones until released, lets the rest go at once, and sends each once', async () => {
    const { sent, fetchFn } = recorder();
    const hold = holdStartupRequests(fetchFn, BASE, { setTimer: () => undefined });
    const turn = hold.fetchFn(`${BASE}/_matrix/client/v3/voip/turnServer`);
    await hold.fetchFn(`${BASE}/_matrix/client/v3/sync`);
    expect(sent).toEqual(['/base/_matrix/client/v3/sync']);
    hold.release();
    await turn;
    await hold.fetchFn(`${BASE}/_matrix/client/v3/capabilities`);
    hold.release();
    expect(sent).toEqual(['/base/_matrix/client/v3/sync', '/base/_matrix/client/v3/voip/turnServer', '/base/_matrix/client/v3/capabilities']);
    expect(hold.released()).toBe(true);
  });

  it('a held request aborted while it waits fails without being sent', async () => {
    const { sent, fetchFn } = recorder();
    const hold = holdStartupRequests(fetchFn, BASE, { setTimer: () => undefined });
    const abort = new AbortController();
    const request = hold.fetchFn(`${BASE}/_matrix/client/v3/capabilities`, { signal: abort.signal });
    abort.abort();
    await expect(request).rejects.toMatchObject({ name: 'AbortError' });
    hold.release();
    await Promise.resolve();
    expect(sent).toEqual([]);
  });

  it('a request still waiting when the session ends is dropped: its token is gone', async () => {
    const { sent, fetchFn } = recorder();
    let ended = false;
    const hold = holdStartupRequests(fetchFn, BASE, { setTimer: () => undefined, stopped: () => ended });
    const request = hold.fetchFn(`${BASE}/_matrix/client/v3/voip/turnServer`);
    ended = true;
    hold.release();
    await expect(request).rejects.toMatchObject({ name: 'AbortError' });
    expect(sent).toEqual([]);
  });

  it('a start that never gets to its first sync sends them after the limit', async () => {
    const { sent, fetchFn } = recorder();
    let limit: (() => void) | null = null;
    const hold = holdStartupRequests(fetchFn, BASE, { setTimer: (run) => (limit = run) });
    const request = hold.fetchFn(`${BASE}/_matrix/client/v3/pushrules/`);
    limit!();
    await request;
    expect(sent).toEqual(['/base/_matrix/client/v3/pushrules/']);
  });
});
