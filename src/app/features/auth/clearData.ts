// "Clear Veyra data": removes everything this client keeps in the web view,
// for recovery from a broken local state. The session and its key go with it.
import { deleteDatabase, listDatabases } from '../../shared/utils/databases';
import { clearSecureStorage } from '../../system/session/secureStorage';

/** Persistent keys of this client and of the Matrix client library. */
export function isClientStorageKey(key: string): boolean {
  return key.startsWith('veyra_web_') || key.startsWith('veyra_') || key.startsWith('mx_') || key.includes('matrix');
}

/** Local databases of this client, the Matrix client library and its stores. */
export function isClientDatabase(name: string): boolean {
  return name.includes('matrix') || name.includes('veyra') || name.includes('idb');
}

export interface ClearDataEnv {
  localStorage: Storage;
  sessionStorage: Storage;
  indexedDB?: IDBFactory;
  caches?: CacheStorage;
  clearSecureStorage: () => Promise<void>;
}

function defaultEnv(): ClearDataEnv {
  return {
    localStorage: window.localStorage,
    sessionStorage: window.sessionStorage,
    indexedDB: typeof indexedDB === 'undefined' ? undefined : indexedDB,
    caches: typeof caches === 'undefined' ? undefined : caches,
    clearSecureStorage,
  };
}

export async function clearClientData(env: ClearDataEnv = defaultEnv()): Promise<void> {
  // 1. Persistent keys (collected first: removing while indexing skips keys).
  const keys: string[] = [];
  for (let i = 0; i < env.localStorage.length; i++) {
    const key = env.localStorage.key(i);
    if (key !== null && isClientStorageKey(key)) keys.push(key);
  }
  for (const key of keys) env.localStorage.removeItem(key);
  // 2. Per-window storage.
  env.sessionStorage.clear();
  // 3. The secure storage and its key.
  await env.clearSecureStorage();
  // 4. Databases, where the web view can list them.
  const idb = env.indexedDB;
  if (idb) {
    try {
      const names = (await listDatabases(idb)).filter(isClientDatabase);
      await Promise.all(names.map((name) => deleteDatabase(name, idb)));
    } catch {
      /* listing failed: nothing to delete */
    }
  }
  // 5. Cache storage.
  if (env.caches) {
    try {
      const names = await env.caches.keys();
      await Promise.all(names.map((name) => env.caches!.delete(name).catch(() => false)));
    } catch {
      /* errors ignored */
    }
  }
}
