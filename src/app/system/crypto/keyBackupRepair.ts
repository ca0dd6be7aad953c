// Repairs of a broken server-side key backup. A backup whose signatures hold
// invalid base64 makes the engine's trust check fail, which otherwise blocks
// setting up secret storage; such a backup is removed.
import { ClientPrefix, Method, type MatrixClient } from 'matrix-js-sdk';
import type { CryptoApi, KeyBackupInfo } from 'matrix-js-sdk/lib/crypto-api';

/** What the engine says about backup metadata with undecodable keys or signatures. */
export const CORRUPT_BACKUP_MESSAGE = 'Failed to decode a public key from Base64';
/** The same failure in the wording of current engines ("Failed to decode Curve25519 key from Base64: …"). */
const CORRUPT_BACKUP_PATTERN = /Failed to decode (?:a public|[\w-]+) key from Base64/;
/** Deleting stops after this many rounds, whatever the server keeps answering. */
export const MAX_BACKUP_DELETE_ROUNDS = 16;

const errorMessage = (error: unknown) => (error instanceof Error ? error.message : typeof error === 'string' ? error : '');

export function isCorruptBackupError(error: unknown): boolean {
  return CORRUPT_BACKUP_PATTERN.test(errorMessage(error));
}

function isNotFound(error: unknown): boolean {
  const e = error as { errcode?: unknown; httpStatus?: unknown } | null;
  return e?.errcode === 'M_NOT_FOUND' || e?.httpStatus === 404;
}

/** The server's current backup version, asked afresh (the engine keeps a cached copy). */
export async function readServerKeyBackup(client: MatrixClient): Promise<KeyBackupInfo | null> {
  try {
    const info = await client.http.authedRequest<KeyBackupInfo>(Method.Get, '/room_keys/version', undefined, undefined, { prefix: ClientPrefix.V3 });
    return info && typeof info.version === 'string' ? info : null;
  } catch (error) {
    if (isNotFound(error)) return null;
    throw error;
  }
}

/**
 * Deletes backup versions while the server reports one, reading the current
 * version from the server each round; stops after a bounded number of rounds
 * or when a deletion did not take. Returns how many were deleted.
 */
export async function deleteAllServerKeyBackupVersions(client: MatrixClient, maxRounds = MAX_BACKUP_DELETE_ROUNDS): Promise<number> {
  const crypto = client.getCrypto();
  if (!crypto || typeof crypto.deleteKeyBackupVersion !== 'function') return 0;
  let deleted = 0;
  let previous: string | null = null;
  try {
    for (let round = 0; round < maxRounds; round++) {
      const version = (await readServerKeyBackup(client))?.version ?? null;
      if (version === null) return deleted;
      if (version === previous) {
        console.warn('[KeyBackup] The server still reports a deleted backup version; giving up');
        return deleted;
      }
      await crypto.deleteKeyBackupVersion(version);
      deleted += 1;
      previous = version;
    }
    console.warn(`[KeyBackup] Still backup versions left after ${maxRounds} rounds; giving up`);
  } catch (error) {
    console.warn('[KeyBackup] Failed to delete server backup versions:', error);
  }
  return deleted;
}

/** Removes every backup version when the current one has corrupt signatures. Returns whether any was removed. */
export async function purgeCorruptKeyBackupIfNeeded(client: MatrixClient): Promise<boolean> {
  const crypto = client.getCrypto();
  if (!crypto) return false;
  try {
    const info = await readServerKeyBackup(client);
    if (!info) return false;
    try {
      await crypto.isKeyBackupTrusted(info);
      return false;
    } catch (error) {
      if (!isCorruptBackupError(error)) throw error;
      console.warn('[KeyBackup] The server backup has corrupt signatures; deleting every backup version');
    }
    return (await deleteAllServerKeyBackupVersions(client)) > 0;
  } catch (error) {
    console.warn('[KeyBackup] Failed to check the server backup:', error);
    return false;
  }
}

/** Lets the engine check the server backup and use it; never fails. */
export async function checkKeyBackupAndEnableSafe(crypto: CryptoApi | undefined): Promise<void> {
  if (!crypto) return;
  try {
    await crypto.checkKeyBackupAndEnable();
  } catch (error) {
    if (isCorruptBackupError(error)) console.warn('[KeyBackup] Skipping backup enable — corrupt backup metadata on server');
    else console.warn('[KeyBackup] Failed to check the key backup:', error);
  }
}

/**
 * Makes sure the engine uses the server's current backup. A check the engine
 * started earlier may finish with what it read before a new backup existed
 * and switch uploading off again; each round waits for that and checks anew.
 */
export async function ensureKeyBackupActive(client: MatrixClient, rounds = 3): Promise<boolean> {
  const crypto = client.getCrypto();
  if (!crypto) return false;
  for (let round = 0; round < rounds; round++) {
    try {
      const server = await readServerKeyBackup(client);
      if (!server) return false;
      if ((await crypto.getActiveSessionBackupVersion()) === server.version) return true;
    } catch (error) {
      console.warn('[KeyBackup] Failed to read the key backup state:', error);
      return false;
    }
    await checkKeyBackupAndEnableSafe(crypto);
  }
  return false;
}

/** The first-prepared check: remove a corrupt backup, then let the engine use what is there. */
export async function checkKeyBackup(client: MatrixClient): Promise<void> {
  await purgeCorruptKeyBackupIfNeeded(client);
  await checkKeyBackupAndEnableSafe(client.getCrypto());
}
