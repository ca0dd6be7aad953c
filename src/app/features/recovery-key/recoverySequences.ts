// Creating a recovery key (set-up) and replacing it (reset). Both ask for
// authentication before they change anything, then let the engine make the
// secret-storage key, new cross-signing keys and a new key backup.
import type { MatrixClient } from 'matrix-js-sdk';
import type { GeneratedSecretStorageKey } from 'matrix-js-sdk/lib/crypto-api';
import {
  RecoveryError,
  checkKeyBackupAndEnableSafe,
  clearSecretStorageKeys,
  deleteAllServerKeyBackupVersions,
  ensureKeyBackupActive,
  normalizePassphrase,
  purgeCorruptKeyBackupIfNeeded,
} from '../../system/crypto';
import { authenticateKeyUpload, keyUploadAuthCallback, type KeyUploadAuthHost } from './keyUploadAuth';

async function newSecretStorageKey(client: MatrixClient, passphrase?: string): Promise<GeneratedSecretStorageKey & { encodedPrivateKey: string }> {
  const crypto = client.getCrypto()!;
  const key = await crypto.createRecoveryKeyFromPassphrase(passphrase === undefined ? undefined : normalizePassphrase(passphrase));
  if (!key?.encodedPrivateKey) throw new RecoveryError('create_failed');
  return key as GeneratedSecretStorageKey & { encodedPrivateKey: string };
}

/**
 * Set-up: a new secret-storage key (random, or from `passphrase`), every old
 * backup version removed, new cross-signing keys and a new key backup.
 * Resolves with the key's standard form.
 */
export async function createRecoveryKey(client: MatrixClient, host: KeyUploadAuthHost, passphrase?: string): Promise<string> {
  const crypto = client.getCrypto();
  if (!crypto) throw new RecoveryError('no_crypto_module');
  const session = await authenticateKeyUpload(client, host);
  const key = await newSecretStorageKey(client, passphrase);
  clearSecretStorageKeys();
  await purgeCorruptKeyBackupIfNeeded(client);
  const deleted = await deleteAllServerKeyBackupVersions(client);
  console.info(`[RecoveryKey] Deleted ${deleted} old key backup version(s)`);
  await crypto.bootstrapSecretStorage({ createSecretStorageKey: async () => key, setupNewSecretStorage: true, setupNewKeyBackup: false });
  await crypto.bootstrapCrossSigning({ setupNewCrossSigning: true, authUploadDeviceSigningKeys: keyUploadAuthCallback(host, session) });
  await crypto.resetKeyBackup();
  await checkKeyBackupAndEnableSafe(crypto);
  if (!(await ensureKeyBackupActive(client))) console.warn('[RecoveryKey] The new key backup is not in use yet');
  return key.encodedPrivateKey;
}

/** Reset: a new random key replaces the old one, with new cross-signing keys and a new key backup. */
export async function resetRecoveryKey(client: MatrixClient, host: KeyUploadAuthHost): Promise<string> {
  const crypto = client.getCrypto();
  if (!crypto) throw new RecoveryError('no_crypto_module');
  const session = await authenticateKeyUpload(client, host);
  const key = await newSecretStorageKey(client);
  clearSecretStorageKeys();
  await crypto.bootstrapSecretStorage({ createSecretStorageKey: async () => key, setupNewSecretStorage: true });
  await crypto.bootstrapCrossSigning({ setupNewCrossSigning: true, authUploadDeviceSigningKeys: keyUploadAuthCallback(host, session) });
  await crypto.resetKeyBackup();
  return key.encodedPrivateKey;
}
