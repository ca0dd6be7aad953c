// Encrypted key-value items in localStorage. Each item is
// base64(12-byte IV ‖ AES-256-GCM ciphertext+tag) under "veyra_web_secure:<key>".
// The key is non-extractable and lives in IndexedDB, so the stored items are
// useless without this browser profile.
import { deleteDatabase } from '../../shared/utils/databases';
import { createLogger } from '../observability/logger';

export const SECURE_STORAGE_PREFIX = 'veyra_web_secure:';
export const SECURE_KEY_DB_NAME = 'veyra-web-secure-storage';
export const SECURE_KEY_DB_VERSION = 1;
export const SECURE_KEY_STORE = 'keys';
export const SECURE_KEY_RECORD = 'default';

const IV_BYTES = 12;

const log = createLogger('SecureStorage');

/** A host-provided key store that replaces the IndexedDB one. */
export interface SecureKeyStore {
  getOrCreateKey(): Promise<CryptoKey>;
}

declare global {
  interface Window {
    __VEYRA_SECURE_KEY_STORE__?: Partial<SecureKeyStore>;
  }
}

const cache = new Map<string, string>();
let keyRequest: Promise<CryptoKey> | null = null;

function subtle(): SubtleCrypto {
  const s = globalThis.crypto?.subtle;
  if (!s) throw new Error('WebCrypto is not available');
  return s;
}

const storageKey = (key: string) => SECURE_STORAGE_PREFIX + key;

function toBase64(bytes: Uint8Array): string {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary);
}

function fromBase64(text: string): Uint8Array<ArrayBuffer> {
  const binary = atob(text); // throws on anything that is not base64
  const out = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) out[i] = binary.charCodeAt(i);
  return out;
}

function openKeyDatabase(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open(SECURE_KEY_DB_NAME, SECURE_KEY_DB_VERSION);
    open.onupgradeneeded = () => {
      if (!open.result.objectStoreNames.contains(SECURE_KEY_STORE)) open.result.createObjectStore(SECURE_KEY_STORE);
    };
    open.onsuccess = () => resolve(open.result);
    open.onerror = () => reject(open.error ?? new Error('Could not open the key database'));
    open.onblocked = () => reject(new Error('The key database is blocked by another tab'));
  });
}

function isAesKey(value: unknown): value is CryptoKey {
  return typeof CryptoKey !== 'undefined' && value instanceof CryptoKey && value.algorithm.name === 'AES-GCM';
}

/**
 * Reads the stored key or stores `candidate`, in one read-write transaction:
 * the database serialises such transactions, so contexts racing to create
 * the key all end up with the one that was stored first.
 */
async function readOrStoreKey(candidate: CryptoKey): Promise<CryptoKey> {
  const db = await openKeyDatabase();
  try {
    return await new Promise<CryptoKey>((resolve, reject) => {
      const tx = db.transaction(SECURE_KEY_STORE, 'readwrite');
      const store = tx.objectStore(SECURE_KEY_STORE);
      let chosen: CryptoKey = candidate;
      const read = store.get(SECURE_KEY_RECORD);
      // Decide inside the success callback, while the transaction is active.
      read.onsuccess = () => {
        if (isAesKey(read.result)) chosen = read.result;
        else store.put(candidate, SECURE_KEY_RECORD);
      };
      tx.oncomplete = () => resolve(chosen);
      tx.onerror = () => reject(tx.error ?? new Error('Key transaction failed'));
      tx.onabort = () => reject(tx.error ?? new Error('Key transaction aborted'));
    });
  } finally {
    db.close();
  }
}

async function obtainKey(): Promise<CryptoKey> {
  const crypto = subtle();
  const host = typeof window !== 'undefined' ? window.__VEYRA_SECURE_KEY_STORE__ : undefined;
  if (host && typeof host.getOrCreateKey === 'function') return host.getOrCreateKey();
  // The candidate must exist before the transaction opens: a transaction
  // left idle while awaiting key generation would commit early.
  const candidate = await crypto.generateKey({ name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
  return readOrStoreKey(candidate);
}

/** The one key of this context; concurrent callers share one request. */
function getKey(): Promise<CryptoKey> {
  if (!keyRequest) {
    const pending = obtainKey();
    keyRequest = pending;
    pending.catch(() => {
      if (keyRequest === pending) keyRequest = null;
    });
  }
  return keyRequest;
}

async function seal(crypto: SubtleCrypto, cryptoKey: CryptoKey, value: string): Promise<string> {
  const iv = globalThis.crypto.getRandomValues(new Uint8Array(IV_BYTES));
  const sealed = new Uint8Array(
    await crypto.encrypt({ name: 'AES-GCM', iv }, cryptoKey, new TextEncoder().encode(value)),
  );
  const packed = new Uint8Array(IV_BYTES + sealed.length);
  packed.set(iv, 0);
  packed.set(sealed, IV_BYTES);
  return toBase64(packed);
}

// -- items every context reads consistently -----------------------------------
//
// localStorage is not consistent across browsing contexts: each renderer
// keeps its own copy and learns of another context's writes a little later.
// Items that several contexts hand over under a lock (the rotated token pair)
// therefore also keep a sealed copy in the key database, whose transactions
// see every committed write. The localStorage items stay the stored form.

const SHARED_RECORD_PREFIX = 'item:';

function runKeyStoreTransaction<T>(mode: IDBTransactionMode, work: (store: IDBObjectStore, done: (value: T) => void) => void): Promise<T> {
  return openKeyDatabase().then(
    (db) =>
      new Promise<T>((resolve, reject) => {
        let result: T;
        const tx = db.transaction(SECURE_KEY_STORE, mode);
        work(tx.objectStore(SECURE_KEY_STORE), (value) => (result = value));
        tx.oncomplete = () => {
          db.close();
          resolve(result);
        };
        tx.onerror = () => {
          db.close();
          reject(tx.error ?? new Error('Key store transaction failed'));
        };
        tx.onabort = () => {
          db.close();
          reject(tx.error ?? new Error('Key store transaction aborted'));
        };
      }),
  );
}

async function unseal(crypto: SubtleCrypto, cryptoKey: CryptoKey, stored: string): Promise<string> {
  const packed = fromBase64(stored);
  if (packed.length <= IV_BYTES) throw new Error('stored value too short');
  const plain = await crypto.decrypt({ name: 'AES-GCM', iv: packed.subarray(0, IV_BYTES) }, cryptoKey, packed.subarray(IV_BYTES));
  return new TextDecoder().decode(plain);
}

/**
 * Stores items like `setSecureItems` and also as one sealed record set in the
 * key database, written in one transaction, so that another context reading
 * them with `getSharedSecureItems` right after sees them all, new.
 */
export async function setSharedSecureItems(items: Record<string, string>): Promise<void> {
  const crypto = subtle();
  const cryptoKey = await getKey();
  const entries = Object.entries(items);
  const sealed = await Promise.all(entries.map(([, value]) => seal(crypto, cryptoKey, value)));
  await runKeyStoreTransaction<void>('readwrite', (store) => {
    entries.forEach(([key], i) => store.put(sealed[i], SHARED_RECORD_PREFIX + key));
  });
  entries.forEach(([key], i) => localStorage.setItem(storageKey(key), sealed[i]));
  for (const [key, value] of entries) cache.set(key, value);
}

/**
 * The items as last written by any context, read in one transaction from the
 * key database; an item without a shared copy is read from localStorage.
 * A copy that does not decrypt reads as absent and is removed.
 */
export async function getSharedSecureItems<K extends string>(keys: readonly K[]): Promise<Record<K, string | null>> {
  const out = {} as Record<K, string | null>;
  let records: (string | undefined)[];
  try {
    records = await runKeyStoreTransaction<(string | undefined)[]>('readonly', (store, done) => {
      const found: (string | undefined)[] = [];
      keys.forEach((key, i) => {
        const request = store.get(SHARED_RECORD_PREFIX + key);
        request.onsuccess = () => {
          found[i] = typeof request.result === 'string' ? request.result : undefined;
          done(found);
        };
      });
      if (keys.length === 0) done(found);
    });
  } catch (error) {
    log.warn('Could not read the shared items; reading the stored ones', error);
    records = [];
  }
  const crypto = subtle();
  await Promise.all(
    keys.map(async (key, i) => {
      const record = records[i];
      if (record === undefined) {
        out[key] = await readFresh(key);
        return;
      }
      try {
        const value = await unseal(crypto, await getKey(), record);
        cache.set(key, value);
        out[key] = value;
      } catch (err) {
        log.debug('Failed to decrypt shared item', key, err);
        out[key] = null;
        await removeSecureItem(key);
      }
    }),
  );
  return out;
}

export async function setSecureItem(key: string, value: string): Promise<void> {
  await setSecureItems({ [key]: value });
}

/**
 * Stores several items together: every value is encrypted first and then all
 * are written in one go, so no reader (another tab, or the next start after
 * the window closed mid-write) ever sees some of them new and some old.
 */
export async function setSecureItems(items: Record<string, string>): Promise<void> {
  const crypto = subtle();
  const cryptoKey = await getKey();
  const entries = Object.entries(items);
  const sealed = await Promise.all(entries.map(([, value]) => seal(crypto, cryptoKey, value)));
  entries.forEach(([key], i) => localStorage.setItem(storageKey(key), sealed[i]));
  for (const [key, value] of entries) cache.set(key, value);
}

function forget(key: string): void {
  cache.delete(key);
  try {
    localStorage.removeItem(storageKey(key));
  } catch {
    /* storage unavailable: nothing to remove */
  }
}

async function readFresh(key: string): Promise<string | null> {
  let stored: string | null;
  try {
    stored = localStorage.getItem(storageKey(key));
  } catch {
    return null;
  }
  if (stored === null) {
    cache.delete(key);
    return null;
  }
  try {
    const value = await unseal(subtle(), await getKey(), stored);
    cache.set(key, value);
    return value;
  } catch (err) {
    log.debug('Failed to decrypt item', key, err);
    forget(key);
    return null;
  }
}

/** The item's value: from this context's cache when present, else decrypted afresh. */
export async function getSecureItem(key: string): Promise<string | null> {
  const cached = cache.get(key);
  if (cached !== undefined) return cached;
  return readFresh(key);
}

/** Always decrypts the stored value (another context may have changed it). */
export function getSecureItemFresh(key: string): Promise<string | null> {
  return readFresh(key);
}

/** Drops the shared copies of `keys` (a database that is gone holds none). */
async function forgetShared(keys: readonly string[]): Promise<void> {
  if (keys.length === 0 || typeof indexedDB === 'undefined') return;
  try {
    await runKeyStoreTransaction<void>('readwrite', (store) => {
      for (const key of keys) store.delete(SHARED_RECORD_PREFIX + key);
    });
  } catch (error) {
    log.warn('Could not remove shared items', error);
  }
}

export async function removeSecureItem(key: string): Promise<void> {
  forget(key);
  await forgetShared([key]);
}

function storedItemKeys(): string[] {
  const keys: string[] = [];
  for (let i = 0; i < localStorage.length; i++) {
    const k = localStorage.key(i);
    if (k !== null && k.startsWith(SECURE_STORAGE_PREFIX)) keys.push(k.slice(SECURE_STORAGE_PREFIX.length));
  }
  return keys;
}

/** Removes every item whose key starts with `prefix` (synchronously). */
export function removeSecureItemsByPrefix(prefix: string): void {
  for (const key of [...cache.keys()]) if (key.startsWith(prefix)) cache.delete(key);
  const removed = storedItemKeys().filter((key) => key.startsWith(prefix));
  for (const key of removed) forget(key);
  void forgetShared(removed);
}

/** Removes every item and the key itself; the next write creates a new key. */
export async function clearSecureStorage(): Promise<void> {
  cache.clear();
  keyRequest = null;
  try {
    for (const key of storedItemKeys()) localStorage.removeItem(storageKey(key));
  } catch {
    /* storage unavailable */
  }
  if (typeof indexedDB === 'undefined') return;
  await deleteDatabase(SECURE_KEY_DB_NAME, indexedDB);
}

/**
 * Keeps this context's cache honest when another tab changes localStorage:
 * a cleared storage empties the cache, a changed item drops that entry.
 * Returns a function that stops listening.
 */
export function watchSecureStorageChanges(target: Window = window): () => void {
  const onStorage = (event: StorageEvent) => {
    if (event.storageArea && typeof localStorage !== 'undefined' && event.storageArea !== localStorage) return;
    if (event.key === null) cache.clear();
    else if (event.key.startsWith(SECURE_STORAGE_PREFIX)) cache.delete(event.key.slice(SECURE_STORAGE_PREFIX.length));
  };
  target.addEventListener('storage', onStorage);
  return () => target.removeEventListener('storage', onStorage);
}

if (typeof window !== 'undefined' && typeof window.addEventListener === 'function') watchSecureStorageChanges();
