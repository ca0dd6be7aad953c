/** @vitest-environment jsdom */
import 'fake-indexeddb/auto';
import { describe, expect, it, vi } from 'vitest';
import { clearClientData, isClientDatabase, isClientStorageKey } from './clearData';

function openDb(name: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(name);
    request.onsuccess = () => {
      request.result.close();
      resolve();
    };
    request.onerror = () => reject(request.error);
  });
}

describe('clearing local data', () => {
  it.each([
    ['veyra_web_settings', true],
    ['veyra_web_secure:veyra_access_token', true],
    ['veyra_anything', true],
    ['mx_crypto', true],
    ['some-matrix-cache', true],
    ['veyra-navigation', false],
    ['other_app', false],
  ])('storage key %s → %s', (key, removed) => {
    expect(isClientStorageKey(key)).toBe(removed);
  });

  it.each([
    ['matrix-js-sdk:riot-web-sync', true],
    ['veyra-web-secure-storage', true],
    ['checkIndexedDBSupport-idb', true],
    ['unrelated', false],
  ])('database %s → %s', (name, removed) => {
    expect(isClientDatabase(name)).toBe(removed);
  });

  it('removes the listed keys, session storage, secure storage, databases and caches; keeps the rest', async () => {
    localStorage.setItem('veyra_web_auth_server', 'example.org');
    localStorage.setItem('mx_x', '1');
    localStorage.setItem('keep_me', '1');
    sessionStorage.setItem('after_login_redirect_url', '/im');
    for (const name of ['matrix-js-sdk:sync', 'veyra-web-secure-storage', 'unrelated']) await openDb(name);
    const cacheNames = ['one', 'two'];
    const caches = {
      keys: vi.fn(async () => [...cacheNames]),
      delete: vi.fn(async (name: string) => (name === 'two' ? Promise.reject(new Error('busy')) : true)),
    } as unknown as CacheStorage;
    const clearSecureStorage = vi.fn(async () => undefined);

    await clearClientData({ localStorage, sessionStorage, indexedDB, caches, clearSecureStorage });

    expect(Object.keys(localStorage)).toEqual(['keep_me']);
    expect(sessionStorage.length).toBe(0);
    expect(clearSecureStorage).toHaveBeenCalledOnce();
    expect((await indexedDB.databases()).map((db) => db.name)).toEqual(['unrelated']);
    expect(caches.delete).toHaveBeenCalledTimes(2);
  });
});
