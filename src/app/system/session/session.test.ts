// Session rules over the real secure storage, with Node's WebCrypto and an
// in-memory IndexedDB. (The cross-tab key behaviour is tested in Chromium.)
import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

type SessionModule = typeof import('./session');
type StorageModule = typeof import('./secureStorage');

let data: Map<string, string>;
let session: SessionModule;
let storage: StorageModule;

beforeEach(async () => {
  data = new Map();
  vi.stubGlobal('localStorage', {
    get length() {
      return data.size;
    },
    key: (i: number) => [...data.keys()][i] ?? null,
    getItem: (k: string) => data.get(k) ?? null,
    setItem: (k: string, v: string) => void data.set(k, String(v)),
    removeItem: (k: string) => void data.delete(k),
  });
  vi.resetModules();
  storage = await import('./secureStorage');
  session = await import('./session');
  await storage.clearSecureStorage();
});

afterEach(() => vi.unstubAllGlobals());

/** A fresh page: new module state over the same storage. */
async function reloadPage(): Promise<SessionModule> {
  vi.resetModules();
  return import('./session');
}

describe('session store', () => {
  it('stores the session encrypted and loads it on the next page', async () => {
    await session.setFallbackSession('tok', 'DEV', '@a:hs', 'https://hs', 'ref');
    const stored = [...data.entries()].filter(([k]) => k.startsWith('veyra_web_secure:'));
    expect(stored.map(([k]) => k).sort()).toEqual(
      ['veyra_access_token', 'veyra_device_id', 'veyra_hs_base_url', 'veyra_refresh_token', 'veyra_user_id'].map((k) => `veyra_web_secure:${k}`),
    );
    expect(stored.some(([, v]) => v.includes('tok') || v.includes('@a:hs'))).toBe(false);

    const next = await reloadPage();
    expect(next.getFallbackSession()).toBeNull();
    expect(await next.loadFallbackSession()).toEqual({ accessToken: 'tok', deviceId: 'DEV', userId: '@a:hs', baseUrl: 'https://hs', refreshToken: 'ref' });
    expect(next.getFallbackSession()?.userId).toBe('@a:hs');
  });

  it('removes an older refresh token when the new session has none', async () => {
    await session.setFallbackSession('tok1', 'DEV', '@a:hs', 'https://hs', 'ref1');
    await session.setFallbackSession('tok2', 'DEV', '@a:hs', 'https://hs');
    expect(data.has('veyra_web_secure:veyra_refresh_token')).toBe(false);
    expect(await (await reloadPage()).loadFallbackSession()).toEqual({ accessToken: 'tok2', deviceId: 'DEV', userId: '@a:hs', baseUrl: 'https://hs' });
  });

  it('keeps the stored refresh token when a rotation omits it', async () => {
    await session.setFallbackSession('tok1', 'DEV', '@a:hs', 'https://hs', 'ref1');
    await session.persistRotatedTokens('tok2');
    expect(session.getFallbackSession()).toMatchObject({ accessToken: 'tok2', refreshToken: 'ref1' });
    await session.persistRotatedTokens('tok3', 'ref3');
    expect(await session.loadPersistedTokenPairFresh()).toEqual({ accessToken: 'tok3', refreshToken: 'ref3' });
  });

  it('has no session without the homeserver item, and caches that answer', async () => {
    await storage.setSecureItem('veyra_access_token', 'tok');
    await storage.setSecureItem('veyra_user_id', '@a:hs');
    await storage.setSecureItem('veyra_device_id', 'DEV');
    const next = await reloadPage();
    expect(await next.loadFallbackSession()).toBeNull();
    await storage.setSecureItem('veyra_hs_base_url', 'https://hs');
    expect(await next.loadFallbackSession()).toBeNull(); // decided once per page
  });

  it('reads an undecryptable item as absent and removes it', async () => {
    await session.setFallbackSession('tok', 'DEV', '@a:hs', 'https://hs');
    data.set('veyra_web_secure:veyra_access_token', 'not base64 !!');
    data.set('veyra_web_secure:veyra_user_id', btoa('short'));
    const next = await reloadPage();
    expect(await next.loadFallbackSession()).toBeNull();
    expect(data.has('veyra_web_secure:veyra_access_token')).toBe(false);
    expect(data.has('veyra_web_secure:veyra_user_id')).toBe(false);
    expect(data.has('veyra_web_secure:veyra_device_id')).toBe(true);
  });

  it('writes a rotated pair together: no moment shows one token new and the other old', async () => {
    await session.setFallbackSession('acc1', 'DEV', '@a:hs', 'https://hs', 'ref1');
    const keys = Object.keys(Object.fromEntries(data)).filter((k) => k.endsWith('veyra_access_token') || k.endsWith('veyra_refresh_token'));
    expect(keys).toHaveLength(2);
    const seen: string[][] = [];
    const stub = localStorage.setItem;
    // Whatever runs next (another tab's read, or nothing if the window closes)
    // sees the storage as it is once the writing code yields.
    vi.spyOn(localStorage, 'setItem').mockImplementation((k: string, v: string) => {
      stub(k, v);
      queueMicrotask(() => seen.push(keys.map((key) => data.get(key) ?? '')));
    });
    const before = keys.map((key) => data.get(key));
    await session.persistRotatedTokens('acc2', 'ref2');
    const after = keys.map((key) => data.get(key));
    expect(seen.length).toBeGreaterThan(0);
    for (const state of seen) expect([before, after]).toContainEqual(state);
    expect(await session.loadPersistedTokenPairFresh()).toEqual({ accessToken: 'acc2', refreshToken: 'ref2' });
  });

  it('a context whose localStorage lags behind still reads the pair another context rotated', async () => {
    // Each renderer keeps its own copy of localStorage and learns of another
    // context's write a little later; the refresh lock alone cannot cover that.
    await session.setFallbackSession('acc1', 'DEV', '@a:hs', 'https://hs', 'ref1');
    const before = new Map(data);
    await session.persistRotatedTokens('acc2', 'ref2');
    // The other context, right after taking the lock: its copy still shows the old pair.
    data = before;
    const other = await reloadPage();
    expect(await other.loadPersistedTokenPairFresh()).toEqual({ accessToken: 'acc2', refreshToken: 'ref2' });
  });

  it('a removed refresh token is gone for every context', async () => {
    await session.setFallbackSession('acc1', 'DEV', '@a:hs', 'https://hs', 'ref1');
    await session.setFallbackSession('acc2', 'DEV', '@a:hs', 'https://hs');
    expect(await (await reloadPage()).loadPersistedTokenPairFresh()).toBeNull();
  });

  it('loadPersistedTokenPairFresh needs both tokens', async () => {
    await session.setFallbackSession('tok', 'DEV', '@a:hs', 'https://hs');
    expect(await session.loadPersistedTokenPairFresh()).toBeNull();
  });
});

describe('secure storage', () => {
  it('removes items by prefix and clears everything', async () => {
    await storage.setSecureItem('veyrasys:app1:a', '1');
    await storage.setSecureItem('veyrasys:app1:b', '2');
    await storage.setSecureItem('veyrasys:app2:a', '3');
    storage.removeSecureItemsByPrefix('veyrasys:app1:');
    expect(await storage.getSecureItem('veyrasys:app1:a')).toBeNull();
    expect(await storage.getSecureItem('veyrasys:app2:a')).toBe('3');
    data.set('unrelated', 'x');
    await storage.clearSecureStorage();
    expect([...data.keys()]).toEqual(['unrelated']);
    expect(await storage.getSecureItem('veyrasys:app2:a')).toBeNull();
  });

  it('fails writes without WebCrypto and reads nothing', async () => {
    await storage.setSecureItem('k', 'v');
    vi.stubGlobal('crypto', undefined);
    await expect(storage.setSecureItem('k2', 'v')).rejects.toThrow('WebCrypto is not available');
    expect(await storage.getSecureItemFresh('k')).toBeNull();
  });
});
