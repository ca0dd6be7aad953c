import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { MatrixClient } from 'matrix-js-sdk';
import { deriveRecoveryKeyFromPassphrase, encodeRecoveryKey } from 'matrix-js-sdk/lib/crypto-api';
import { normalizePassphrase, passphraseCandidates, passphraseParameters } from './passphrase';
import { toBrandedRecoveryKey } from './recoveryKey';
import { cachedSecretStorageKey, clearSecretStorageKeys } from './secretStorageKeys';
import { unlockWithRecovery } from './unlock';

const KEY_ID = 'KEY1';
const SALT = 'salt-of-the-account';
const ITERATIONS = 8;

interface AccountOptions {
  /** The bytes secret storage was locked with. */
  keyBytes: Uint8Array;
  passphrase?: boolean;
  defaultKeyId?: string | null;
  description?: boolean;
  crypto?: boolean;
  inSecretStorage?: boolean;
  onDevice?: boolean;
}

function fakeClient(o: AccountOptions) {
  const crypto = {
    getCrossSigningStatus: vi.fn(async () => ({
      publicKeysOnDevice: true,
      privateKeysInSecretStorage: o.inSecretStorage ?? true,
      privateKeysCachedLocally: { masterKey: !!o.onDevice, selfSigningKey: !!o.onDevice, userSigningKey: !!o.onDevice },
    })),
    bootstrapCrossSigning: vi.fn(async () => undefined),
    bootstrapSecretStorage: vi.fn(async () => undefined),
    loadSessionBackupPrivateKeyFromSecretStorage: vi.fn(async () => undefined),
    getSessionBackupPrivateKey: vi.fn(async () => null),
  };
  const description = { algorithm: 'm.secret_storage.v1.aes-hmac-sha2', iv: 'x', mac: 'y', ...(o.passphrase ? { passphrase: { algorithm: 'm.pbkdf2', salt: SALT, iterations: ITERATIONS } } : {}) };
  const client = {
    getCrypto: () => (o.crypto === false ? undefined : crypto),
    getRooms: () => [],
    secretStorage: {
      getDefaultKeyId: async () => (o.defaultKeyId === undefined ? KEY_ID : o.defaultKeyId),
      getKey: async (id: string) => (o.description === false ? null : [id, description]),
      checkKey: async (candidate: Uint8Array) => Buffer.from(candidate).equals(Buffer.from(o.keyBytes)),
    },
  } as unknown as MatrixClient;
  return { client, crypto };
}

const keyBytes = Uint8Array.from({ length: 32 }, (_, i) => i + 1);
const otherBytes = Uint8Array.from({ length: 32 }, (_, i) => 200 - i);
const branded = toBrandedRecoveryKey(encodeRecoveryKey(keyBytes)!);
const otherAccountKey = toBrandedRecoveryKey(encodeRecoveryKey(otherBytes)!);

beforeEach(() => clearSecretStorageKeys());

describe('unlocking with a recovery key', () => {
  it('caches the key, imports cross-signing from secret storage, then stores missing secrets', async () => {
    const { client, crypto } = fakeClient({ keyBytes });
    await unlockWithRecovery(client, `Veyra-\n${branded.slice(6, 20)}\u200B${branded.slice(20)}`, 'key');
    expect(cachedSecretStorageKey([KEY_ID])?.[1]).toEqual(keyBytes);
    expect(crypto.bootstrapCrossSigning).toHaveBeenCalledWith({});
    expect(crypto.bootstrapSecretStorage).toHaveBeenCalledWith({});
    expect(crypto.bootstrapCrossSigning.mock.invocationCallOrder[0]).toBeLessThan(crypto.bootstrapSecretStorage.mock.invocationCallOrder[0]);
    expect(crypto.loadSessionBackupPrivateKeyFromSecretStorage).toHaveBeenCalled();
  });

  it('never makes a new identity: without cross-signing keys in secret storage or on the device, cross-signing is left alone', async () => {
    const { client, crypto } = fakeClient({ keyBytes, inSecretStorage: false, onDevice: false });
    await unlockWithRecovery(client, branded, 'key');
    expect(crypto.bootstrapCrossSigning).not.toHaveBeenCalled();
    expect(crypto.bootstrapSecretStorage).toHaveBeenCalledWith({});
  });

  it('keeps cross-signing keys this device already holds (stores them when secret storage lacks them)', async () => {
    const { client, crypto } = fakeClient({ keyBytes, inSecretStorage: false, onDevice: true });
    await unlockWithRecovery(client, branded, 'key');
    expect(crypto.bootstrapCrossSigning).toHaveBeenCalledWith({});
  });

  it.each([
    ['blank key', { keyBytes }, '  \n ', 'key', 'Please enter a recovery key'],
    ['blank passphrase', { keyBytes }, ' ', 'passphrase', 'Please enter a passphrase'],
    ['no engine', { keyBytes, crypto: false }, branded, 'key', 'Crypto not available'],
    ['no default key', { keyBytes, defaultKeyId: null }, branded, 'key', 'No secret storage key found'],
    ['no key description', { keyBytes, description: false }, branded, 'key', 'Failed to get key content'],
    ['malformed key', { keyBytes }, 'Veyra-not-a-key', 'key', 'Invalid recovery key format'],
    ["another account's key", { keyBytes }, otherAccountKey, 'key', 'Invalid recovery key'],
    ['passphrase on an account without one', { keyBytes }, 'a long enough phrase', 'passphrase', 'No passphrase configured for this account'],
  ] as const)('%s fails with its text and changes nothing', async (_name, options, text, method, message) => {
    const { client, crypto } = fakeClient(options as AccountOptions);
    await expect(unlockWithRecovery(client, text, method)).rejects.toThrow(message);
    expect(cachedSecretStorageKey([KEY_ID])).toBeNull();
    expect(crypto.bootstrapCrossSigning).not.toHaveBeenCalled();
    expect(crypto.bootstrapSecretStorage).not.toHaveBeenCalled();
  });
});

describe('unlocking with a passphrase', () => {
  const derive = (phrase: string) => deriveRecoveryKeyFromPassphrase(phrase, SALT, ITERATIONS, 256);

  it('a phrase set up with leading and trailing spaces unlocks with or without them', async () => {
    const setUpWith = '  correct horse battery  ';
    const locked = await derive(normalizePassphrase(setUpWith));
    for (const typed of [setUpWith, 'correct horse battery', ' correct horse battery']) {
      clearSecretStorageKeys();
      const { client } = fakeClient({ keyBytes: locked, passphrase: true });
      await unlockWithRecovery(client, typed, 'passphrase');
      expect(cachedSecretStorageKey([KEY_ID])?.[1]).toEqual(locked);
    }
  });

  it('a phrase another application derived without trimming still unlocks when typed the same way', async () => {
    const raw = ' spaced out phrase ';
    const { client } = fakeClient({ keyBytes: await derive(raw), passphrase: true });
    await unlockWithRecovery(client, raw, 'passphrase');
    expect(cachedSecretStorageKey([KEY_ID])).not.toBeNull();
  });

  it('a wrong phrase fails with "Invalid passphrase"', async () => {
    const { client } = fakeClient({ keyBytes: await derive('the right phrase'), passphrase: true });
    await expect(unlockWithRecovery(client, 'the wrong phrase', 'passphrase')).rejects.toThrow('Invalid passphrase');
  });
});

describe('passphrase rules', () => {
  it('derives candidates from the normalised phrase first', () => {
    expect(passphraseCandidates('same')).toEqual(['same']);
    expect(passphraseCandidates(' x ')).toEqual(['x', ' x ']);
  });

  it.each([
    ['usable parameters', { passphrase: { algorithm: 'm.pbkdf2', salt: 's', iterations: 500000 } }, { salt: 's', iterations: 500000, bits: 256 }],
    ['explicit bits', { passphrase: { salt: 's', iterations: 10, bits: 512 } }, { salt: 's', iterations: 10, bits: 512 }],
    ['odd bits fall back to 256', { passphrase: { salt: 's', iterations: 10, bits: 7 } }, { salt: 's', iterations: 10, bits: 256 }],
    ['no passphrase', {}, null],
    ['salt missing', { passphrase: { iterations: 10 } }, null],
    ['iterations as text', { passphrase: { salt: 's', iterations: '10' } }, null],
    ['zero iterations', { passphrase: { salt: 's', iterations: 0 } }, null],
    ['fractional iterations', { passphrase: { salt: 's', iterations: 1.5 } }, null],
  ])('%s', (_name, description, expected) => {
    expect(passphraseParameters(description as never)).toEqual(expected);
  });
});
