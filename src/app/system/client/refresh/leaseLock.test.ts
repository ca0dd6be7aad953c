import { IDBFactory } from 'fake-indexeddb';
import { describe, expect, it } from 'vitest';
import {
  LEASE_DB_NAME,
  LEASE_STORE_NAME,
  releaseLease,
  tryAcquireLease,
  withLease,
  type LeaseRecord,
} from './leaseLock';
import { TOKEN_REFRESH_LOCK_NAME, withTokenRefreshLock } from './tokenRefreshLock';

const NAME = TOKEN_REFRESH_LOCK_NAME;

function readLease(idb: IDBFactory): Promise<LeaseRecord | undefined> {
  return new Promise((resolve, reject) => {
    const open = idb.open(LEASE_DB_NAME, 1);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains(LEASE_STORE_NAME)) {
        db.close();
        resolve(undefined);
        return;
      }
      const get = db.transaction(LEASE_STORE_NAME).objectStore(LEASE_STORE_NAME).get(NAME);
      get.onsuccess = () => {
        db.close();
        resolve(get.result as LeaseRecord | undefined);
      };
      get.onerror = () => reject(get.error);
    };
    open.onerror = () => reject(open.error);
  });
}

describe('lease fallback for the token refresh lock', () => {
  it('is taken over by another owner only once the 60 s lease has expired', async () => {
    const idb = new IDBFactory();
    const t0 = 5_000_000;
    expect(await tryAcquireLease(idb, NAME, 'closed-tab', t0)).toBe(true);
    expect(await readLease(idb)).toEqual({ owner: 'closed-tab', expiresAt: t0 + 60_000 });

    expect(await tryAcquireLease(idb, NAME, 'other-tab', t0 + 59_999)).toBe(false);
    expect(await tryAcquireLease(idb, NAME, 'other-tab', t0 + 60_000)).toBe(true);
    expect(await readLease(idb)).toEqual({ owner: 'other-tab', expiresAt: t0 + 120_000 });
  });

  it('lets the owner take its own unexpired lease again', async () => {
    const idb = new IDBFactory();
    expect(await tryAcquireLease(idb, NAME, 'me', 1000)).toBe(true);
    expect(await tryAcquireLease(idb, NAME, 'me', 2000)).toBe(true);
    expect((await readLease(idb))?.expiresAt).toBe(62_000);
  });

  it('release deletes only the lease of its own owner', async () => {
    const idb = new IDBFactory();
    await tryAcquireLease(idb, NAME, 'holder', 1000);
    await releaseLease(idb, NAME, 'someone-else');
    expect((await readLease(idb))?.owner).toBe('holder');
    await releaseLease(idb, NAME, 'holder');
    expect(await readLease(idb)).toBeUndefined();
  });

  it('closes its database after every transaction, so deleting it is never blocked', async () => {
    const idb = new IDBFactory();
    await withLease(NAME, 'me', async () => 'done', { indexedDB: idb, now: () => 0, sleep: async () => {}, random: () => 0 });
    const outcome = await new Promise<string>((resolve) => {
      const del = idb.deleteDatabase(LEASE_DB_NAME);
      del.onblocked = () => resolve('blocked');
      del.onsuccess = () => resolve('deleted');
    });
    expect(outcome).toBe('deleted');
  });

  it('waits with jitter, takes over after expiry, and releases even when the operation fails', async () => {
    const idb = new IDBFactory();
    let now = 0;
    await tryAcquireLease(idb, NAME, 'dead-tab', now); // expires at 60 000
    const sleeps: number[] = [];
    const deps = { indexedDB: idb, now: () => now, sleep: async (ms: number) => { sleeps.push(ms); now += 10_000; }, random: () => 0.5 };

    await expect(withLease(NAME, 'me', async () => { throw new Error('refresh failed'); }, deps)).rejects.toThrow('refresh failed');
    expect(sleeps).toEqual(Array(6).fill(75 + 37));
    expect(await readLease(idb)).toBeUndefined();
  });

  it('gives up after 75 s without getting the lease', async () => {
    const idb = new IDBFactory();
    let now = 0;
    const renewForever = async () => { await tryAcquireLease(idb, NAME, 'busy-tab', now); };
    await renewForever();
    let ran = false;
    const result = withLease(NAME, 'me', async () => { ran = true; }, {
      indexedDB: idb,
      now: () => now,
      sleep: async () => { now += 5000; await renewForever(); },
      random: () => 0,
    });
    await expect(result).rejects.toThrow('Timed out waiting for token refresh lock');
    expect(ran).toBe(false);
    expect(now).toBe(75_000);
  });

  it('uses the Web Locks API when the web view offers it', async () => {
    const requested: string[] = [];
    const locks = {
      request: (async (name: string, _opts: LockOptions, cb: () => Promise<unknown>) => {
        requested.push(name);
        return cb();
      }) as unknown as LockManager['request'],
    };
    const idb = new IDBFactory();
    expect(await withTokenRefreshLock(async () => 42, { locks, indexedDB: idb })).toBe(42);
    expect(requested).toEqual(['io.veyra.matrix-token-refresh']);
    expect(await readLease(idb)).toBeUndefined();
  });
});
