// A cross-context mutex for web views without the Web Locks API: a lease record
// in a small IndexedDB database. A context that dies while holding the lease
// blocks others for at most the lease length.

export const LEASE_DB_NAME = 'veyra-web-session-coordination';
export const LEASE_DB_VERSION = 1;
export const LEASE_STORE_NAME = 'locks';
export const LEASE_DURATION_MS = 60_000;
export const LEASE_GIVE_UP_MS = 75_000;
export const LEASE_TIMEOUT_MESSAGE = 'Timed out waiting for token refresh lock';

export interface LeaseRecord {
  owner: string;
  expiresAt: number;
}

export interface LeaseDeps {
  indexedDB: IDBFactory;
  now: () => number;
  sleep: (ms: number) => Promise<void>;
  random: () => number;
}

function openLeaseDb(idb: IDBFactory): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = idb.open(LEASE_DB_NAME, LEASE_DB_VERSION);
    request.onupgradeneeded = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains(LEASE_STORE_NAME)) db.createObjectStore(LEASE_STORE_NAME);
    };
    request.onsuccess = () => {
      const db = request.result;
      // Never stand in the way of another context upgrading or deleting the database (logout does).
      db.onversionchange = () => db.close();
      resolve(db);
    };
    request.onerror = () => reject(request.error ?? new Error(`Could not open ${LEASE_DB_NAME}`));
    request.onblocked = () => reject(new Error(`Opening ${LEASE_DB_NAME} is blocked`));
  });
}

/** Runs one read-write transaction on the lease store, closing the database afterwards. */
async function withLeaseStore<T>(idb: IDBFactory, body: (store: IDBObjectStore, done: (value: T) => void) => void): Promise<T> {
  const db = await openLeaseDb(idb);
  try {
    return await new Promise<T>((resolve, reject) => {
      const tx = db.transaction(LEASE_STORE_NAME, 'readwrite');
      let result: T;
      body(tx.objectStore(LEASE_STORE_NAME), (value) => (result = value));
      tx.oncomplete = () => resolve(result);
      tx.onerror = () => reject(tx.error ?? new Error('Lease transaction failed'));
      tx.onabort = () => reject(tx.error ?? new Error('Lease transaction aborted'));
    });
  } finally {
    db.close();
  }
}

export function canTakeLease(record: LeaseRecord | undefined, owner: string, now: number): boolean {
  return !record || record.expiresAt <= now || record.owner === owner;
}

/** One attempt: takes (or renews) the lease when it is free, expired or already ours. */
export function tryAcquireLease(idb: IDBFactory, name: string, owner: string, now: number): Promise<boolean> {
  return withLeaseStore<boolean>(idb, (store, done) => {
    done(false);
    const read = store.get(name);
    read.onsuccess = () => {
      if (!canTakeLease(read.result as LeaseRecord | undefined, owner, now)) return;
      const record: LeaseRecord = { owner, expiresAt: now + LEASE_DURATION_MS };
      store.put(record, name).onsuccess = () => done(true);
    };
  });
}

/** Deletes the lease only while it still belongs to `owner`. */
export function releaseLease(idb: IDBFactory, name: string, owner: string): Promise<void> {
  return withLeaseStore<void>(idb, (store, done) => {
    done(undefined);
    const read = store.get(name);
    read.onsuccess = () => {
      if ((read.result as LeaseRecord | undefined)?.owner === owner) store.delete(name);
    };
  });
}

/** Runs `operation` while holding the lease `name`, waiting (with jitter) for it up to the give-up time. */
export async function withLease<T>(name: string, owner: string, operation: () => Promise<T>, deps: LeaseDeps): Promise<T> {
  const startedAt = deps.now();
  while (!(await tryAcquireLease(deps.indexedDB, name, owner, deps.now()))) {
    if (deps.now() - startedAt >= LEASE_GIVE_UP_MS) throw new Error(LEASE_TIMEOUT_MESSAGE);
    await deps.sleep(75 + Math.floor(deps.random() * 75));
  }
  try {
    return await operation();
  } finally {
    await releaseLease(deps.indexedDB, name, owner).catch(() => {
      // The lease expires on its own; nothing else to do.
    });
  }
}
