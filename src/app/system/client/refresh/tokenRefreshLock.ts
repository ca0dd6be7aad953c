import { withLease } from './leaseLock';

export const TOKEN_REFRESH_LOCK_NAME = 'io.veyra.matrix-token-refresh';

type LockRequester = Pick<LockManager, 'request'>;

export interface TokenRefreshLockDeps {
  /** The Web Locks API; `undefined` looks it up on `navigator`, `null` forces the lease fallback. */
  locks?: LockRequester | null;
  indexedDB?: IDBFactory;
  now?: () => number;
  sleep?: (ms: number) => Promise<void>;
  random?: () => number;
  /** Lease owner id; a fresh random UUID per attempt by default. */
  newOwnerId?: () => string;
}

function browserLocks(): LockRequester | null {
  const locks = typeof navigator !== 'undefined' ? (navigator as Navigator & { locks?: LockManager }).locks : undefined;
  return locks && typeof locks.request === 'function' ? locks : null;
}

/**
 * Runs `operation` under the origin-wide token refresh lock, so that only one
 * browsing context rotates the (single-use) refresh token at a time.
 */
export function withTokenRefreshLock<T>(operation: () => Promise<T>, deps: TokenRefreshLockDeps = {}): Promise<T> {
  const locks = deps.locks === undefined ? browserLocks() : deps.locks;
  if (locks) {
    return locks.request(TOKEN_REFRESH_LOCK_NAME, { mode: 'exclusive' }, () => operation()) as Promise<T>;
  }
  const idb = deps.indexedDB ?? globalThis.indexedDB;
  if (!idb) return Promise.reject(new Error('No cross-context lock is available for token refresh'));
  const owner = (deps.newOwnerId ?? (() => crypto.randomUUID()))();
  return withLease(TOKEN_REFRESH_LOCK_NAME, owner, operation, {
    indexedDB: idb,
    now: deps.now ?? Date.now,
    sleep: deps.sleep ?? ((ms) => new Promise((resolve) => setTimeout(resolve, ms))),
    random: deps.random ?? Math.random,
  });
}
