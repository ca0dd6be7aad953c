// Unlocking this device with the recovery key or passphrase: the entered
// text becomes the secret-storage key, which is checked against the account's
// key description, cached, and used to import the cross-signing keys and the
// key-backup key. Unlocking never creates new keys: replacing the identity is
// the reset flow's job, after its confirmation and authentication.
import type { MatrixClient } from 'matrix-js-sdk';
import { deriveRecoveryKeyFromPassphrase, type CryptoApi } from 'matrix-js-sdk/lib/crypto-api';
import type { SecretStorageKeyDescription } from 'matrix-js-sdk/lib/secret-storage';
import { restoreSessionBackupAndDecrypt } from './keyBackupRestore';
import { passphraseCandidates, passphraseParameters } from './passphrase';
import { RecoveryError } from './recoveryErrors';
import { decodeEnteredRecoveryKey } from './recoveryKey';
import { prepareBackupDecryptWorker } from './slicedBackupRestore';
import { storePrivateKey } from './secretStorageKeys';

export type RecoveryMethod = 'key' | 'passphrase';

/** The account's default secret-storage key. */
export interface DefaultSecretStorageKey {
  keyId: string;
  description: SecretStorageKeyDescription;
}

/** A checked secret-storage key, ready to be applied. */
export interface CheckedRecoveryKey {
  keyId: string;
  bytes: Uint8Array<ArrayBuffer>;
}

export async function readDefaultSecretStorageKey(client: MatrixClient): Promise<DefaultSecretStorageKey> {
  const keyId = await client.secretStorage.getDefaultKeyId();
  if (!keyId) throw new RecoveryError('no_default_key');
  const found = await client.secretStorage.getKey(keyId);
  if (!found?.[1]) throw new RecoveryError('no_key_content');
  return { keyId, description: found[1] };
}

/**
 * The key bytes for `text`, checked against `key`'s description: a recovery
 * key in either form, or a passphrase derived with the description's
 * parameters. Fails with the reason as a `RecoveryError`.
 */
export async function checkRecoveryInput(client: MatrixClient, key: DefaultSecretStorageKey, text: string, method: RecoveryMethod): Promise<CheckedRecoveryKey> {
  if (method === 'key') {
    const bytes = decodeEnteredRecoveryKey(text);
    if (!(await client.secretStorage.checkKey(bytes, key.description))) throw new RecoveryError('wrong_key');
    return { keyId: key.keyId, bytes };
  }
  const params = passphraseParameters(key.description);
  if (!params) throw new RecoveryError('no_passphrase');
  for (const candidate of passphraseCandidates(text)) {
    let bytes: Uint8Array<ArrayBuffer>;
    try {
      bytes = await deriveRecoveryKeyFromPassphrase(candidate, params.salt, params.iterations, params.bits);
    } catch {
      throw new RecoveryError('derive_failed');
    }
    if (await client.secretStorage.checkKey(bytes, key.description)) return { keyId: key.keyId, bytes };
  }
  throw new RecoveryError('wrong_passphrase');
}

/**
 * Imports the cross-signing keys from secret storage and signs this device,
 * but only when there is something to import or keep: with no cross-signing
 * keys in secret storage nor on this device, the engine would make new ones,
 * which is a reset.
 */
async function importCrossSigning(crypto: CryptoApi): Promise<void> {
  const status = await crypto.getCrossSigningStatus();
  const local = status.privateKeysCachedLocally;
  const onDevice = local.masterKey && local.selfSigningKey && local.userSigningKey;
  if (!status.privateKeysInSecretStorage && !onDevice) {
    console.warn('[RecoveryKey] Secret storage holds no cross-signing keys; leaving cross-signing as it is');
    return;
  }
  await crypto.bootstrapCrossSigning({});
}

/** Caches a checked key, imports what secret storage holds and restores from the key backup. */
export async function applyRecoveryKey(client: MatrixClient, checked: CheckedRecoveryKey): Promise<void> {
  const crypto = client.getCrypto();
  if (!crypto) throw new RecoveryError('no_crypto');
  storePrivateKey(checked.keyId, checked.bytes);
  // The restore needs only the cached key, so it runs beside the cross-signing import.
  const restoring = restoreSessionBackupAndDecrypt(client).catch((error: unknown) => {
    console.info('No backup key found in secret storage, skipping backup restore', error instanceof Error ? error.name : '');
  });
  try {
    await importCrossSigning(crypto);
    // The default key exists, so this only stores secrets this device holds and secret storage lacks.
    await crypto.bootstrapSecretStorage({});
  } finally {
    await restoring;
  }
}

/** The whole unlock: checks the entered text and applies the key. */
export async function unlockWithRecovery(client: MatrixClient, text: string, method: RecoveryMethod): Promise<void> {
  if (text.trim() === '') throw new RecoveryError(method === 'key' ? 'empty_key' : 'empty_passphrase');
  if (!client.getCrypto()) throw new RecoveryError('no_crypto');
  const release = prepareBackupDecryptWorker();
  try {
    const key = await readDefaultSecretStorageKey(client);
    const checked = await checkRecoveryInput(client, key, text, method);
    await applyRecoveryKey(client, checked);
  } finally {
    release();
  }
}
