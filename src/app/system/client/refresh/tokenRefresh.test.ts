import { IDBFactory } from 'fake-indexeddb';
import { HttpApiEvent, MatrixError, createClient } from 'matrix-js-sdk';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { quietMatrixSdkLogs } from '../../matrix/testing/quietSdk';
import { getPageRateLimitGate } from '../gate';
import { installTokenRefresh } from './installTokenRefresh';
import { createTokenRefreshFunction, type RefreshResponse, type TokenPair, type TokenPersistence } from './tokenRefresh';
import { withTokenRefreshLock } from './tokenRefreshLock';

const BASE = 'https://hs.example';
quietMatrixSdkLogs();

/** The secure-storage token pair as every context of the origin sees it. */
class SharedTokens {
  pair: Partial<TokenPair>;
  writes: [string, string | undefined][] = [];
  constructor(pair: Partial<TokenPair>) {
    this.pair = { ...pair };
  }
  persistence(): TokenPersistence {
    return {
      loadPersistedTokenPairFresh: async () =>
        this.pair.accessToken && this.pair.refreshToken ? { accessToken: this.pair.accessToken, refreshToken: this.pair.refreshToken } : undefined,
      persistRotatedTokens: async (accessToken, refreshToken) => {
        this.writes.push([accessToken, refreshToken]);
        this.pair = { accessToken, refreshToken: refreshToken ?? this.pair.refreshToken };
      },
    };
  }
}

function json(status: number, body: unknown): Response {
  return new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } });
}

afterEach(() => {
  vi.unstubAllGlobals();
  getPageRateLimitGate().reset();
});

describe('token refresh operation', () => {
  it('rotates the pair, stores it before returning, and reports the expiry', async () => {
    const tokens = new SharedTokens({ accessToken: 'a1', refreshToken: 'r1' });
    const requestRefresh = vi.fn(async (): Promise<RefreshResponse> => {
      expect(tokens.writes).toEqual([]);
      return { access_token: 'a2', refresh_token: 'r2', expires_in_ms: 300_000 };
    });
    const refresh = createTokenRefreshFunction(BASE, { tokens: tokens.persistence(), requestRefresh, withLock: (op) => op(), now: () => 1_000 });

    expect(await refresh('r1')).toEqual({ accessToken: 'a2', refreshToken: 'r2', expiry: new Date(301_000) });
    expect(requestRefresh).toHaveBeenCalledWith('r1');
    expect(tokens.pair).toEqual({ accessToken: 'a2', refreshToken: 'r2' });
  });

  it('keeps the old refresh token when the answer has none, and reports no expiry without expires_in_ms', async () => {
    const tokens = new SharedTokens({ accessToken: 'a1', refreshToken: 'r1' });
    const refresh = createTokenRefreshFunction(BASE, {
      tokens: tokens.persistence(),
      requestRefresh: async () => ({ access_token: 'a2' }),
      withLock: (op) => op(),
    });
    expect(await refresh('r1')).toEqual({ accessToken: 'a2', refreshToken: 'r1' });
    expect(tokens.pair).toEqual({ accessToken: 'a2', refreshToken: 'r1' });
  });

  it('once the page logs out, fails without reading the stored pair or calling the homeserver', async () => {
    const load = vi.fn(async () => ({ accessToken: 'a1', refreshToken: 'r1' }));
    const requestRefresh = vi.fn(async () => ({ access_token: 'a2' }));
    const refresh = createTokenRefreshFunction(BASE, {
      tokens: { loadPersistedTokenPairFresh: load, persistRotatedTokens: vi.fn() },
      requestRefresh,
      withLock: (op) => op(),
      stopped: () => true,
    });
    await expect(refresh('r1')).rejects.toThrow('Refresh token is no longer available');
    expect(load).not.toHaveBeenCalled();
    expect(requestRefresh).not.toHaveBeenCalled();
  });

  it('returns the pair another context stored, without calling the homeserver and without writing it back', async () => {
    // Writing back what was read could replace a newer pair with a spent one.
    const tokens = new SharedTokens({ accessToken: 'a2', refreshToken: 'r2' });
    const requestRefresh = vi.fn();
    const refresh = createTokenRefreshFunction(BASE, { tokens: tokens.persistence(), requestRefresh, withLock: (op) => op() });
    expect(await refresh('r1')).toEqual({ accessToken: 'a2', refreshToken: 'r2' });
    expect(requestRefresh).not.toHaveBeenCalled();
    expect(tokens.writes).toEqual([]);
  });

  it.each([
    { name: 'no refresh token', pair: { accessToken: 'a1' } },
    { name: 'no access token', pair: { refreshToken: 'r1' } },
  ])('fails with "Refresh token is no longer available" when the store has $name', async ({ pair }) => {
    const tokens = new SharedTokens(pair);
    const refresh = createTokenRefreshFunction(BASE, { tokens: tokens.persistence(), requestRefresh: vi.fn(), withLock: (op) => op() });
    await expect(refresh('r1')).rejects.toThrow('Refresh token is no longer available');
  });

  it('two contexts refreshing at the same moment send one refresh; the second gets the first one\'s pair', async () => {
    const idb = new IDBFactory(); // the lease fallback, shared like the origin's database
    const tokens = new SharedTokens({ accessToken: 'a1', refreshToken: 'r1' });
    let serverCalls = 0;
    const requestRefresh = async (rt: string): Promise<RefreshResponse> => {
      serverCalls += 1;
      await new Promise((resolve) => setTimeout(resolve, 20));
      return { access_token: `a-after-${rt}`, refresh_token: `r-after-${rt}` };
    };
    const lockDeps = { locks: null, indexedDB: idb, sleep: (ms: number) => new Promise<void>((r) => setTimeout(r, ms / 10)) };
    const contextA = createTokenRefreshFunction(BASE, { tokens: tokens.persistence(), requestRefresh, withLock: (op) => withTokenRefreshLock(op, lockDeps) });
    const contextB = createTokenRefreshFunction(BASE, { tokens: tokens.persistence(), requestRefresh, withLock: (op) => withTokenRefreshLock(op, lockDeps) });

    const [a, b] = await Promise.all([contextA('r1'), contextB('r1')]);
    expect(serverCalls).toBe(1);
    expect(a).toMatchObject({ accessToken: 'a-after-r1', refreshToken: 'r-after-r1' });
    expect(b).toMatchObject({ accessToken: 'a-after-r1', refreshToken: 'r-after-r1' });
  });

  it('calls /_matrix/client/v3/refresh through the gated fetch and falls back to v1 on M_UNRECOGNIZED', async () => {
    const calls: { url: string; body: unknown }[] = [];
    vi.stubGlobal('fetch', async (input: RequestInfo | URL, init?: RequestInit) => {
      const url = String(input instanceof Request ? input.url : input);
      calls.push({ url, body: JSON.parse(String(init?.body)) });
      if (url.includes('/v3/refresh')) return json(404, { errcode: 'M_UNRECOGNIZED', error: 'Unrecognized request' });
      return json(200, { access_token: 'a2', refresh_token: 'r2', expires_in_ms: 60_000 });
    });
    const tokens = new SharedTokens({ accessToken: 'a1', refreshToken: 'r1' });
    const refresh = createTokenRefreshFunction(`${BASE}/`, { tokens: tokens.persistence(), withLock: (op) => op(), now: () => 0 });

    expect(await refresh('r1')).toEqual({ accessToken: 'a2', refreshToken: 'r2', expiry: new Date(60_000) });
    expect(calls.map((c) => c.url)).toEqual([`${BASE}/_matrix/client/v3/refresh`, `${BASE}/_matrix/client/v1/refresh`]);
    expect(calls[0].body).toEqual({ refresh_token: 'r1' });
  });
});

describe('installTokenRefresh on a Matrix client', () => {
  function clientWith(answer: (url: string, auth: string | null) => Response) {
    const seen: { url: string; auth: string | null }[] = [];
    const fetchFn = (async (input: RequestInfo | URL, init?: RequestInit) => {
      const url = String(input instanceof Request ? input.url : input);
      const auth = new Headers(init?.headers).get('Authorization');
      seen.push({ url, auth });
      return answer(url, auth);
    }) as typeof fetch;
    const client = createClient({ baseUrl: BASE, userId: '@me:hs', deviceId: 'DEV', accessToken: 'a1', refreshToken: 'r1', fetchFn });
    return { client, seen };
  }

  beforeEach(() => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());

  const unknownToken = () => json(401, { errcode: 'M_UNKNOWN_TOKEN', error: 'Access token has expired', soft_logout: true });

  it('refreshes on M_UNKNOWN_TOKEN and repeats the request with the new token', async () => {
    const { client, seen } = clientWith((_url, auth) => (auth === 'Bearer a2' ? json(200, { user_id: '@me:hs' }) : unknownToken()));
    installTokenRefresh(client, async (rt) => {
      expect(rt).toBe('r1');
      return { accessToken: 'a2', refreshToken: 'r2' };
    });
    expect(await client.whoami()).toMatchObject({ user_id: '@me:hs' });
    expect(seen.map((s) => s.auth)).toEqual(['Bearer a1', 'Bearer a2']);
    expect(client.getAccessToken()).toBe('a2');
    expect(client.getRefreshToken()).toBe('r2');
  });

  it('refreshes before a request when the known expiry is less than 500 ms away', async () => {
    const { client, seen } = clientWith(() => json(200, { user_id: '@me:hs' }));
    const refresh = vi.fn(async () => ({ accessToken: 'a2', refreshToken: 'r2', expiry: new Date(Date.now() + 3_600_000) }));
    installTokenRefresh(client, refresh, { expiry: new Date(Date.now() + 100) });
    await client.whoami();
    await client.whoami();
    expect(refresh).toHaveBeenCalledTimes(1);
    expect(seen.map((s) => s.auth)).toEqual(['Bearer a2', 'Bearer a2']);
  });

  it('ends the session when the refresh fails with a Matrix error', async () => {
    const { client } = clientWith(() => unknownToken());
    installTokenRefresh(client, async () => {
      throw new MatrixError({ errcode: 'M_UNKNOWN_TOKEN', error: 'Refresh token is invalid' }, 401);
    });
    const loggedOut = vi.fn();
    client.on(HttpApiEvent.SessionLoggedOut, loggedOut);
    await expect(client.whoami()).rejects.toBeInstanceOf(MatrixError);
    expect(loggedOut).toHaveBeenCalledTimes(1);
  });

  it('fails only the request when the refresh fails otherwise, and tries again on the next one', async () => {
    const { client } = clientWith((_url, auth) => (auth === 'Bearer a2' ? json(200, { user_id: '@me:hs' }) : unknownToken()));
    let fail = true;
    installTokenRefresh(client, async () => {
      if (fail) throw new Error('Timed out waiting for token refresh lock');
      return { accessToken: 'a2', refreshToken: 'r2' };
    });
    const loggedOut = vi.fn();
    client.on(HttpApiEvent.SessionLoggedOut, loggedOut);
    await expect(client.whoami()).rejects.toMatchObject({ name: 'TokenRefreshError' });
    fail = false;
    expect(await client.whoami()).toMatchObject({ user_id: '@me:hs' });
    expect(loggedOut).not.toHaveBeenCalled();
  });

  it('backs off before a repeated refresh of the same request', async () => {
    let n = 0;
    const { client } = clientWith(() => (++n < 3 ? unknownToken() : json(200, { user_id: '@me:hs' })));
    const sleeps: number[] = [];
    installTokenRefresh(client, async () => ({ accessToken: `a${n + 1}`, refreshToken: `r${n + 1}` }), { sleep: async (ms) => void sleeps.push(ms) });
    await client.whoami();
    expect(sleeps).toEqual([4000]);
  });
});
