import { IDBFactory } from 'fake-indexeddb';
import type { MatrixClient } from 'matrix-js-sdk';
import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';
import { createTeardown, type TeardownDeps } from './logout';

function openDatabase(idb: IDBFactory, name: string): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = idb.open(name, 1);
    request.onupgradeneeded = () => request.result.createObjectStore('s');
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

const names = async (idb: IDBFactory) => (await idb.databases()).map((d) => d.name).sort();

/** Records every step of the teardown in one list, in order. */
function harness(overrides: Partial<TeardownDeps> = {}, client: Partial<Record<keyof MatrixClient, unknown>> = {}) {
  const steps: string[] = [];
  const idb = new IDBFactory();
  const fakeClient = {
    stopClient: vi.fn(() => steps.push('stop')),
    logout: vi.fn(async () => void steps.push('server logout')),
    clearStores: vi.fn(async () => void steps.push('clear stores')),
    ...client,
  } as unknown as MatrixClient;
  const deps: TeardownDeps = {
    indexedDB: idb,
    clearSecureStorage: async () => void steps.push('secure storage'),
    setCorrelationUser: (id) => void steps.push(`correlation ${id}`),
    localStorage: { clear: () => void steps.push('local storage') },
    sessionStorage: { clear: () => void steps.push('session storage') },
    loadLoginPage: () => void steps.push('login page'),
    serverCallTimeoutMs: 50,
    storeClearTimeoutMs: 50,
    ...overrides,
  };
  return { steps, idb, client: fakeClient, teardown: createTeardown(deps) };
}

let warn: MockInstance<typeof console.warn>;
beforeEach(() => {
  warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe('logout', () => {
  it('runs the steps in order and deletes every database of the origin', async () => {
    const { steps, idb, client, teardown } = harness();
    for (const name of ['web-sync-store', 'matrix-js-sdk::matrix-sdk-crypto', 'veyra-web-secure-storage', 'some-app-db']) {
      (await openDatabase(idb, name)).close();
    }
    await teardown.logoutClient(client);
    expect(steps).toEqual([
      'stop',
      'server logout',
      'clear stores',
      'secure storage',
      'correlation null',
      'local storage',
      'session storage',
      'login page',
    ]);
    expect(await names(idb)).toEqual([]);
  });

  it('a second call while one runs, or a later clearLoginData, returns the running logout', async () => {
    let release!: () => void;
    const { steps, client, teardown } = harness({}, { logout: vi.fn(() => new Promise<void>((r) => (release = r))) });
    const started = vi.fn();
    teardown.subscribe(started);
    expect(teardown.isStarted()).toBe(false);
    const first = teardown.logoutClient(client);
    expect(teardown.isStarted()).toBe(true);
    const second = teardown.logoutClient(client);
    const third = teardown.clearLoginData();
    expect(second).toBe(first);
    expect(third).toBe(first);
    await vi.waitFor(() => expect(client.logout).toHaveBeenCalled());
    release();
    await Promise.all([first, second, third]);
    expect(steps.filter((s) => s === 'login page')).toHaveLength(1);
    expect(client.stopClient).toHaveBeenCalledTimes(1);
    expect(started).toHaveBeenCalledTimes(1);
  });

  it('offline: a failing or hanging server call and store clearing never stop the local teardown', async () => {
    for (const logout of [vi.fn().mockRejectedValue(new TypeError('Failed to fetch')), vi.fn(() => new Promise(() => {}))]) {
      const { steps, client, teardown } = harness({}, { logout, clearStores: vi.fn(() => new Promise(() => {})) });
      await teardown.logoutClient(client);
      expect(steps).toEqual(['stop', 'secure storage', 'correlation null', 'local storage', 'session storage', 'login page']);
    }
    expect(warn.mock.calls.filter((c) => c[0] === '[Session] Failed to clear Matrix stores during logout:')).toHaveLength(2);
  });

  it('a local logout (server ended the session) does not call the server', async () => {
    const { steps, client, teardown } = harness();
    await teardown.logoutClient(client, false);
    expect(client.logout).not.toHaveBeenCalled();
    expect(steps[0]).toBe('stop');
    expect(steps.at(-1)).toBe('login page');
  });

  it('a deletion blocked by an open connection is logged and counts as done', async () => {
    const { steps, idb, teardown } = harness();
    const held = await openDatabase(idb, 'held-by-another-tab');
    held.onversionchange = null; // this connection does not give way
    (await openDatabase(idb, 'free')).close();
    await teardown.clearLoginData();
    expect(warn).toHaveBeenCalledWith('[Session] IndexedDB deletion blocked until page unload: held-by-another-tab');
    expect(steps.at(-1)).toBe('login page');
    held.close();
  });

  it('clearLoginData alone runs the local steps, also when one of them fails', async () => {
    const { steps, teardown } = harness({
      clearSecureStorage: () => Promise.reject(new Error('key database unavailable')),
    });
    await teardown.clearLoginData();
    expect(steps).toEqual(['correlation null', 'local storage', 'session storage', 'login page']);
  });
});
