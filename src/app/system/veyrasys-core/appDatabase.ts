// Each app's private local database "veyrasys-storage-<id>" with one "kv"
// store of string keys and values. Every operation opens the database, runs
// one request and closes it when its transaction ends.
export const APP_DATABASE_PREFIX = 'veyrasys-storage-';
export const APP_DATABASE_VERSION = 1;
export const APP_DATABASE_STORE = 'kv';

export interface AppDatabase {
  get(key: string): Promise<string | undefined>;
  set(key: string, value: string): Promise<void>;
  remove(key: string): Promise<void>;
  clear(): Promise<void>;
  keys(): Promise<string[]>;
  /** 2 × (key length + value length) summed over every entry, in UTF-16 code units. */
  size(): Promise<number>;
}

export const appDatabaseName = (appId: string) => APP_DATABASE_PREFIX + appId;

function factory(idb?: IDBFactory): IDBFactory {
  const found = idb ?? (globalThis as { indexedDB?: IDBFactory }).indexedDB;
  if (!found) throw new Error('IndexedDB is not available');
  return found;
}

export function openAppDatabase(name: string, idb?: IDBFactory): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    let request: IDBOpenDBRequest;
    try {
      request = factory(idb).open(name, APP_DATABASE_VERSION);
    } catch (error) {
      reject(error);
      return;
    }
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(APP_DATABASE_STORE)) request.result.createObjectStore(APP_DATABASE_STORE);
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error(`Could not open ${name}`));
    request.onblocked = () => reject(new Error(`${name} is blocked by another connection`));
  });
}

function run<T>(name: string, mode: IDBTransactionMode, make: (store: IDBObjectStore) => IDBRequest, read: (request: IDBRequest) => T, idb?: IDBFactory): Promise<T> {
  return openAppDatabase(name, idb).then(
    (db) =>
      new Promise<T>((resolve, reject) => {
        let result: T;
        let failed = false;
        try {
          const tx = db.transaction(APP_DATABASE_STORE, mode);
          const request = make(tx.objectStore(APP_DATABASE_STORE));
          request.onsuccess = () => {
            try {
              result = read(request);
            } catch (error) {
              failed = true;
              reject(error);
            }
          };
          request.onerror = () => {
            failed = true;
            reject(request.error ?? new Error('Database request failed'));
          };
          tx.oncomplete = () => {
            db.close();
            if (!failed) resolve(result);
          };
          tx.onerror = () => {
            db.close();
            reject(tx.error ?? new Error('Database transaction failed'));
          };
          tx.onabort = () => {
            db.close();
            reject(tx.error ?? new Error('Database transaction aborted'));
          };
        } catch (error) {
          db.close();
          reject(error);
        }
      }),
  );
}

const textOf = (value: unknown) => (typeof value === 'string' ? value : JSON.stringify(value) ?? '');

export function createIndexedDbStorage(appId: string, idb?: IDBFactory): AppDatabase {
  const name = appDatabaseName(appId);
  return {
    get: (key) => run(name, 'readonly', (s) => s.get(key), (r) => (r.result === undefined ? undefined : textOf(r.result)), idb),
    set: (key, value) => run(name, 'readwrite', (s) => s.put(value, key), () => undefined, idb),
    remove: (key) => run(name, 'readwrite', (s) => s.delete(key), () => undefined, idb),
    clear: () => run(name, 'readwrite', (s) => s.clear(), () => undefined, idb),
    keys: () => run(name, 'readonly', (s) => s.getAllKeys(), (r) => (r.result as IDBValidKey[]).map((k) => String(k)), idb),
    size: async () => {
      const entries = await readAllEntries(name, idb);
      return entries.reduce((sum, [key, value]) => sum + 2 * (key.length + textOf(value).length), 0);
    },
  };
}

/** Every entry of a database's "kv" store, read in one transaction. */
export async function readAllEntries(name: string, idb?: IDBFactory): Promise<Array<[string, unknown]>> {
  const db = await openAppDatabase(name, idb);
  return new Promise((resolve, reject) => {
    try {
      const tx = db.transaction(APP_DATABASE_STORE, 'readonly');
      const store = tx.objectStore(APP_DATABASE_STORE);
      const keys = store.getAllKeys();
      const values = store.getAll();
      tx.oncomplete = () => {
        db.close();
        resolve((keys.result as IDBValidKey[]).map((key, i) => [String(key), (values.result as unknown[])[i]]));
      };
      tx.onerror = () => {
        db.close();
        reject(tx.error ?? new Error('Read failed'));
      };
      tx.onabort = () => {
        db.close();
        reject(tx.error ?? new Error('Read aborted'));
      };
    } catch (error) {
      db.close();
      reject(error);
    }
  });
}

/** Writes entries into a database's "kv" store in one read-write transaction. */
export async function writeEntries(name: string, entries: ReadonlyArray<[string, unknown]>, idb?: IDBFactory): Promise<void> {
  const db = await openAppDatabase(name, idb);
  await new Promise<void>((resolve, reject) => {
    const tx = db.transaction(APP_DATABASE_STORE, 'readwrite');
    const store = tx.objectStore(APP_DATABASE_STORE);
    for (const [key, value] of entries) store.put(value, key);
    tx.oncomplete = () => {
      db.close();
      resolve();
    };
    tx.onerror = () => {
      db.close();
      reject(tx.error ?? new Error('Write failed'));
    };
    tx.onabort = () => {
      db.close();
      reject(tx.error ?? new Error('Write aborted'));
    };
  });
}
