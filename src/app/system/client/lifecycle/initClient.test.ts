import { IDBFactory } from 'fake-indexeddb';
import { HttpApiEvent, IndexedDBStore, MemoryStore, type MatrixClient } from 'matrix-js-sdk';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cryptoCallbacks } from '../../crypto';
import { quietMatrixSdkLogs } from '../../matrix/testing/quietSdk';
import type { Session } from '../../session/session';
import { getPageRateLimitGate } from '../gate';
import type { TokenPersistence } from '../refresh';
import {
  ACCOUNT_MISMATCH_MESSAGE,
  STORES_OWNER_KEY,
  SYNC_STORE_DATABASE,
  dropStoresOfAnotherOwner,
  initClient,
  releaseStartupRequests,
  startCryptoEngine,
  storesOwner,
  type InitClientDeps,
} from './initClient';
import { SLIDING_SYNC_SETTING_KEY } from './slidingSyncSetting';

quietMatrixSdkLogs();

const BASE = 'https://hs.example';
const SESSION: Session = { baseUrl: BASE, userId: '@me:hs.example', deviceId: 'DEVICE', accessToken: 'a1', refreshToken: 'r1' };

class MemoryStorage implements Storage {
  private data = new Map<string, string>();
  get length() {
    return this.data.size;
  }
  clear() {
    this.data.clear();
  }
  getItem(key: string) {
    return this.data.get(key) ?? null;
  }
  key(index: number) {
    return [...this.data.keys()][index] ?? null;
  }
  removeItem(key: string) {
    this.data.delete(key);
  }
  setItem(key: string, value: string) {
    this.data.set(key, value);
  }
}

function json(status: number, body: unknown): Response {
  return new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } });
}

const clients: MatrixClient[] = [];
function deps(overrides: Partial<InitClientDeps> = {}): InitClientDeps {
  return {
    indexedDB: new IDBFactory(),
    localStorage: new MemoryStorage(),
    ensureCryptoEngineReady: async () => {},
    startCrypto: async () => {},
    fetchFn: (async () => json(200, {})) as typeof fetch,
    earlyRequests: false,
    ...overrides,
  };
}
async function create(session: Session = SESSION, overrides: Partial<InitClientDeps> = {}) {
  const client = await initClient(session, deps(overrides));
  clients.push(client);
  return client;
}

beforeEach(() => {
  vi.stubGlobal('window', {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  clients.splice(0).forEach((c) => c.stopClient());
  getPageRateLimitGate().reset();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('client creation', () => {
  it('creates the client with the session, the sync store, the key cache, SAS only and 50 listeners, and publishes it', async () => {
    const client = await create();
    expect(client.getUserId()).toBe(SESSION.userId);
    expect(client.getDeviceId()).toBe(SESSION.deviceId);
    expect(client.getAccessToken()).toBe('a1');
    expect(client.getRefreshToken()).toBe('r1');
    expect(client.store).toBeInstanceOf(IndexedDBStore);
    expect((client.store as unknown as { backend: { dbName: string } }).backend.dbName).toContain('web-sync-store');
    expect(client.cryptoCallbacks).toBe(cryptoCallbacks);
    expect((client as unknown as { verificationMethods: string[] }).verificationMethods).toEqual(['m.sas.v1']);
    expect(client.timelineSupport).toBe(true);
    expect(client.getMaxListeners()).toBe(50);
    expect((window as Window).__veyraClient).toBe(client);
  });

  it('sends its requests through the page-wide rate-limit gate', async () => {
    const client = await create(SESSION, { fetchFn: (async () => json(429, { errcode: 'M_LIMIT_EXCEEDED', retry_after_ms: 4000 })) as typeof fetch });
    await client.getProfileInfo(SESSION.userId).catch(() => undefined);
    expect(getPageRateLimitGate().state.rateLimitedUntil).toBeGreaterThan(Date.now() + 3000);
  });

  it('rotates tokens through the stored pair when the session has a refresh token', async () => {
    const tokens: TokenPersistence = {
      loadPersistedTokenPairFresh: vi.fn(async () => ({ accessToken: 'a2', refreshToken: 'r2' })),
      persistRotatedTokens: vi.fn(async () => {}),
    };
    const fetchFn = (async (_input: RequestInfo | URL, init?: RequestInit) =>
      new Headers(init?.headers).get('Authorization') === 'Bearer a2'
        ? json(200, { displayname: 'Me' })
        : json(401, { errcode: 'M_UNKNOWN_TOKEN', error: 'expired', soft_logout: true })) as typeof fetch;
    vi.stubGlobal('indexedDB', new IDBFactory()); // the refresh lock's lease fallback
    const client = await create(SESSION, { fetchFn, tokens });
    // Another tab rotated the pair already: this one picks it up without a refresh request.
    expect(await client.getProfileInfo(SESSION.userId)).toEqual({ displayname: 'Me' });
    expect(tokens.loadPersistedTokenPairFresh).toHaveBeenCalled();
    expect(client.getAccessToken()).toBe('a2');
  });

  it('without a refresh token an unknown token ends the session', async () => {
    const tokens: TokenPersistence = { loadPersistedTokenPairFresh: vi.fn(), persistRotatedTokens: vi.fn() };
    const client = await create(
      { ...SESSION, refreshToken: undefined },
      { tokens, fetchFn: (async () => json(401, { errcode: 'M_UNKNOWN_TOKEN', error: 'gone' })) as typeof fetch },
    );
    const ended = vi.fn();
    client.on(HttpApiEvent.SessionLoggedOut, ended);
    await expect(client.getProfileInfo(SESSION.userId)).rejects.toThrow();
    expect(ended).toHaveBeenCalledTimes(1);
    expect(tokens.loadPersistedTokenPairFresh).not.toHaveBeenCalled();
  });

  it('asks for the versions while the crypto engine starts and the push rules once the first sync lets them go; the sync start reuses those answers', async () => {
    const asked: string[] = [];
    let versionsAsked = () => {};
    const versions = new Promise<void>((resolve) => (versionsAsked = resolve));
    const fetchFn = (async (input: RequestInfo | URL) => {
      const path = new URL(String(input)).pathname;
      asked.push(path);
      if (path.endsWith('/versions')) versionsAsked();
      return path.endsWith('/versions') ? json(200, { versions: ['v1.11'], unstable_features: {} }) : json(200, { global: {} });
    }) as typeof fetch;
    // The engine's start finishes only once the versions request is out.
    const client = await create(SESSION, { fetchFn, earlyRequests: true, startCrypto: () => versions });
    await client.getVersions();
    // The sync starts with the rules it has (its account data brings the server's).
    await client.getPushRules();
    expect(asked.filter((p) => p.includes('/pushrules'))).toHaveLength(0);
    releaseStartupRequests(client);
    await vi.waitFor(() => expect(asked.filter((p) => p.includes('/pushrules'))).toHaveLength(1));
    expect(asked.filter((p) => p.endsWith('/versions'))).toHaveLength(1);
  });

  it('fails, and stops what it started, when the crypto engine does not start', async () => {
    const stop = vi.spyOn((await import('matrix-js-sdk')).MatrixClient.prototype, 'stopClient');
    await expect(create(SESSION, { startCrypto: async () => Promise.reject(new Error('wasm trap')) })).rejects.toThrow('wasm trap');
    expect(stop).toHaveBeenCalled();
  });
});

describe('the sync store of a start', () => {
  it.each([
    { name: 'no setting: the classic cache', setting: null, store: IndexedDBStore },
    { name: 'sliding sync off', setting: { enabled: false, refusedBy: null }, store: IndexedDBStore },
    { name: 'sliding sync on: memory only, the classic cache untouched', setting: { enabled: true, refusedBy: null }, store: MemoryStore },
    { name: 'sliding sync on, refused by this server: the classic cache', setting: { enabled: true, refusedBy: BASE }, store: IndexedDBStore },
    { name: 'sliding sync on, refused by another server', setting: { enabled: true, refusedBy: 'https://other.example' }, store: MemoryStore },
  ])('$name', async ({ setting, store }) => {
    const localStorage = new MemoryStorage();
    if (setting) localStorage.setItem(SLIDING_SYNC_SETTING_KEY, JSON.stringify(setting));
    const indexedDB = new IDBFactory();
    const client = await create(SESSION, { localStorage, indexedDB });
    expect(client.store).toBeInstanceOf(store);
    if (store === MemoryStore) expect((await indexedDB.databases()).map((db) => db.name)).not.toContain(SYNC_STORE_DATABASE);
  });
});

describe('stores of another account', () => {
  const mismatch = () => new Error(`the ${ACCOUNT_MISMATCH_MESSAGE} the account in the constructor: expected @a:hs:DEV, got @b:hs:DEV2`);
  const CRYPTO_STORES = ['crypto-store', 'matrix-js-sdk::matrix-sdk-crypto', 'matrix-js-sdk::matrix-sdk-crypto-meta'];

  function openWithMarker(idb: IDBFactory, name: string): Promise<void> {
    return new Promise((resolve, reject) => {
      const request = idb.open(name, 1);
      request.onupgradeneeded = () => request.result.createObjectStore('left-by-the-previous-account');
      request.onsuccess = () => {
        request.result.close();
        resolve();
      };
      request.onerror = () => reject(request.error);
    });
  }

  const storeNames = (idb: IDBFactory, name: string) =>
    new Promise<string[]>((resolve) => {
      const request = idb.open(name);
      request.onsuccess = () => {
        const names = [...request.result.objectStoreNames];
        request.result.close();
        resolve(names);
      };
    });

  it('are deleted before they are opened when the recorded owner differs, and the new owner is recorded', async () => {
    const indexedDB = new IDBFactory();
    const localStorage = new MemoryStorage();
    localStorage.setItem(STORES_OWNER_KEY, storesOwner('@previous:hs.example', 'OLD'));
    await openWithMarker(indexedDB, SYNC_STORE_DATABASE);
    const removed: string[] = [];
    await create(SESSION, {
      indexedDB,
      localStorage,
      deleteDatabase: async (name) => {
        removed.push(name);
        await new Promise((resolve) => (indexedDB.deleteDatabase(name).onsuccess = resolve));
      },
    });
    expect(removed.sort()).toEqual([...CRYPTO_STORES, SYNC_STORE_DATABASE].sort());
    expect(await storeNames(indexedDB, SYNC_STORE_DATABASE)).not.toContain('left-by-the-previous-account');
    expect(localStorage.getItem(STORES_OWNER_KEY)).toBe(storesOwner(SESSION.userId, SESSION.deviceId));
  });

  it('are kept for the same owner, and nothing is deleted without a record', async () => {
    for (const recorded of [storesOwner(SESSION.userId, SESSION.deviceId), null]) {
      const localStorage = new MemoryStorage();
      if (recorded) localStorage.setItem(STORES_OWNER_KEY, recorded);
      const remove = vi.fn();
      await dropStoresOfAnotherOwner(SESSION, localStorage, remove);
      expect(remove).not.toHaveBeenCalled();
    }
  });

  it('when the crypto engine itself reports another account, its stores are deleted and it starts once more', async () => {
    const start = vi.fn().mockRejectedValueOnce(mismatch()).mockResolvedValueOnce(undefined);
    const removed: string[] = [];
    await startCryptoEngine({} as MatrixClient, start, async (name) => void removed.push(name));
    expect(start).toHaveBeenCalledTimes(2);
    expect(removed.sort()).toEqual(CRYPTO_STORES);
  });

  it.each([
    { name: 'a second mismatch', start: () => vi.fn().mockRejectedValue(mismatch()), starts: 2, deletions: 3 },
    { name: 'any other failure', start: () => vi.fn().mockRejectedValue(new Error('quota exceeded')), starts: 1, deletions: 0 },
  ])('the crypto start fails on $name', async ({ start, starts, deletions }) => {
    const run = start();
    const remove = vi.fn(async () => {});
    await expect(startCryptoEngine({} as MatrixClient, run, remove)).rejects.toThrow();
    expect(run).toHaveBeenCalledTimes(starts);
    expect(remove).toHaveBeenCalledTimes(deletions);
  });

  it('a failed start records no owner', async () => {
    const localStorage = new MemoryStorage();
    await expect(create(SESSION, { localStorage, startCrypto: () => Promise.reject(new Error('quota exceeded')) })).rejects.toThrow();
    expect(localStorage.getItem(STORES_OWNER_KEY)).toBeNull();
  });
});
