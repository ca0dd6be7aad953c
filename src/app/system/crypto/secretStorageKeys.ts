// The secret-storage key cache through which the crypto engine obtains keys.
// It lives in memory only: a key is placed here by the recovery-key flows
// (unlock, set-up, reset) and is never written anywhere.
import type { CryptoCallbacks } from 'matrix-js-sdk/lib/crypto-api';
import type { SecretStorageKeyDescription } from 'matrix-js-sdk/lib/secret-storage';

const cache = new Map<string, Uint8Array<ArrayBuffer>>();

/** Puts a key's raw bytes into the cache under its key ID. */
export function storePrivateKey(keyId: string, privateKey: unknown): void {
  if (!(privateKey instanceof Uint8Array)) throw new Error('Unable to store, privateKey is invalid.');
  cache.set(keyId, privateKey as Uint8Array<ArrayBuffer>);
}

export function hasSecretStorageKey(keyId: string): boolean {
  return cache.has(keyId);
}

/** Forgets every cached key. */
export function clearSecretStorageKeys(): void {
  cache.clear();
}

/** The first requested key ID whose bytes are cached, with those bytes. The user is never prompted from here. */
export function cachedSecretStorageKey(requestedKeyIds: Iterable<string>): [string, Uint8Array<ArrayBuffer>] | null {
  for (const keyId of requestedKeyIds) {
    const key = cache.get(keyId);
    if (key) return [keyId, key];
  }
  return null;
}

/** Handed to the Matrix client at creation. */
export const cryptoCallbacks: CryptoCallbacks = {
  getSecretStorageKey: async ({ keys }) => cachedSecretStorageKey(Object.keys(keys)),
  cacheSecretStorageKey: (keyId: string, _keyInfo: SecretStorageKeyDescription, key: Uint8Array<ArrayBuffer>) => {
    storePrivateKey(keyId, key);
  },
};
