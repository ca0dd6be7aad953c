import { describe, expect, it, vi } from 'vitest';
import { createEngineLoader } from './cryptoEngine';
import { cachedSecretStorageKey, clearSecretStorageKeys, cryptoCallbacks, storePrivateKey } from './secretStorageKeys';

describe('crypto engine loader', () => {
  it('shares one load between concurrent and later callers', async () => {
    let finish!: () => void;
    const load = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    const ensure = createEngineLoader(load);
    const both = Promise.all([ensure(), ensure()]);
    finish();
    await both;
    await ensure();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('forgets a failed load so the next call loads again', async () => {
    const load = vi.fn().mockRejectedValueOnce(new Error('wasm fetch failed')).mockResolvedValueOnce(undefined);
    const ensure = createEngineLoader(load);
    await expect(Promise.all([ensure(), ensure()])).rejects.toThrow('wasm fetch failed');
    expect(load).toHaveBeenCalledTimes(1);
    await expect(ensure()).resolves.toBeUndefined();
    expect(load).toHaveBeenCalledTimes(2);
  });
});

describe('secret-storage key cache', () => {
  const bytes = (n: number) => new Uint8Array(32).fill(n);

  it('answers with the first requested key ID that is cached, and nothing otherwise', async () => {
    clearSecretStorageKeys();
    storePrivateKey('B', bytes(2));
    storePrivateKey('C', bytes(3));
    expect(cachedSecretStorageKey(['A', 'C', 'B'])).toEqual(['C', bytes(3)]);
    const description = { algorithm: 'm.secret_storage.v1.aes-hmac-sha2', key: 'x' } as never;
    expect(await cryptoCallbacks.getSecretStorageKey!({ keys: { A: description } }, 'm.cross_signing.master')).toBeNull();
    expect(await cryptoCallbacks.getSecretStorageKey!({ keys: { A: description, B: description } }, 'm.megolm_backup.v1')).toEqual([
      'B',
      bytes(2),
    ]);
  });

  it('caches keys the engine creates, refuses non-bytes, and clears', () => {
    clearSecretStorageKeys();
    cryptoCallbacks.cacheSecretStorageKey!('NEW', {} as never, bytes(7));
    expect(cachedSecretStorageKey(['NEW'])).toEqual(['NEW', bytes(7)]);
    expect(() => storePrivateKey('X', 'not bytes')).toThrow('Unable to store, privateKey is invalid.');
    clearSecretStorageKeys();
    expect(cachedSecretStorageKey(['NEW'])).toBeNull();
  });
});
