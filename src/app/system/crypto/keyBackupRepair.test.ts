import { afterEach, describe, expect, it, vi } from 'vitest';
import type { MatrixClient } from 'matrix-js-sdk';
import { checkKeyBackupAndEnableSafe, deleteAllServerKeyBackupVersions, MAX_BACKUP_DELETE_ROUNDS, purgeCorruptKeyBackupIfNeeded } from './keyBackupRepair';

const notFound = Object.assign(new Error('No current backup version'), { errcode: 'M_NOT_FOUND', httpStatus: 404 });
const corrupt = new Error('Failed to decode a public key from Base64: Invalid symbol 33');
const corruptCurrent = new Error('Error: Failed to decode Curve25519 key from Base64: Invalid number of bytes for Curve25519, expected 32, got 9.');

/**
 * A server whose backup versions are answered by `next` on every read, and an
 * engine whose own (possibly stale) idea of the backup must not be used.
 */
function fakeServer(next: () => string | null, opts: { trust?: () => Promise<unknown>; deleteFails?: boolean } = {}) {
  const reads: string[] = [];
  const crypto = {
    deleteKeyBackupVersion: vi.fn(async (_version: string) => {
      if (opts.deleteFails) throw new Error('server down');
    }),
    getKeyBackupInfo: vi.fn(async () => ({ version: 'stale' })),
    isKeyBackupTrusted: vi.fn(opts.trust ?? (async () => ({ trusted: true, matchesDecryptionKey: false }))),
    checkKeyBackupAndEnable: vi.fn(async () => null),
  };
  const client = {
    getCrypto: () => crypto,
    http: {
      authedRequest: vi.fn(async (_method: string, path: string) => {
        reads.push(path);
        const version = next();
        if (version === null) throw notFound;
        return { version, algorithm: 'm.megolm_backup.v1.curve25519-aes-sha2', auth_data: {} };
      }),
    },
  } as unknown as MatrixClient;
  return { client, crypto, reads };
}

afterEach(() => vi.restoreAllMocks());

describe('deleting every server backup version', () => {
  it('reads the current version from the server before each deletion, until there is none', async () => {
    const versions = ['3', '2', '1'];
    const { client, crypto, reads } = fakeServer(() => versions.shift() ?? null);
    await expect(deleteAllServerKeyBackupVersions(client)).resolves.toBe(3);
    expect(crypto.deleteKeyBackupVersion.mock.calls.map(([v]) => v)).toEqual(['3', '2', '1']);
    expect(reads).toEqual(Array(4).fill('/room_keys/version'));
    expect(crypto.getKeyBackupInfo).not.toHaveBeenCalled();
  });

  it('stops when a deletion did not take (the same version comes back)', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { client, crypto } = fakeServer(() => '7');
    await expect(deleteAllServerKeyBackupVersions(client)).resolves.toBe(1);
    expect(crypto.deleteKeyBackupVersion).toHaveBeenCalledTimes(1);
  });

  it('stops after a bounded number of rounds while the server keeps making new versions', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    let n = 0;
    const { client, crypto } = fakeServer(() => String((n += 1)));
    await expect(deleteAllServerKeyBackupVersions(client)).resolves.toBe(MAX_BACKUP_DELETE_ROUNDS);
    expect(crypto.deleteKeyBackupVersion).toHaveBeenCalledTimes(MAX_BACKUP_DELETE_ROUNDS);
  });

  it('a failing deletion stops the loop with a warning and answers the count so far', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { client } = fakeServer(() => '1', { deleteFails: true });
    await expect(deleteAllServerKeyBackupVersions(client)).resolves.toBe(0);
    expect(warn).toHaveBeenCalledWith('[KeyBackup] Failed to delete server backup versions:', expect.any(Error));
  });

  it('does nothing without an engine', async () => {
    const client = { getCrypto: () => undefined } as unknown as MatrixClient;
    await expect(deleteAllServerKeyBackupVersions(client)).resolves.toBe(0);
  });
});

describe('purging a corrupt backup', () => {
  it.each([
    ['corrupt signatures: every version goes', async () => Promise.reject(corrupt), true, 2],
    ['an undecodable public key, as current engines word it', async () => Promise.reject(corruptCurrent), true, 2],
    ['a trusted backup stays', async () => ({ trusted: true }), false, 0],
    ['an untrusted but readable backup stays', async () => ({ trusted: false }), false, 0],
    ['any other failure of the check keeps the backup', async () => Promise.reject(new Error('network')), false, 0],
  ])('%s', async (_name, trust, removed, deletions) => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const versions = ['2', '2', '1'];
    const { client, crypto } = fakeServer(() => versions.shift() ?? null, { trust });
    await expect(purgeCorruptKeyBackupIfNeeded(client)).resolves.toBe(removed);
    expect(crypto.deleteKeyBackupVersion).toHaveBeenCalledTimes(deletions);
  });

  it('no backup on the server: nothing to check', async () => {
    const { client, crypto } = fakeServer(() => null);
    await expect(purgeCorruptKeyBackupIfNeeded(client)).resolves.toBe(false);
    expect(crypto.isKeyBackupTrusted).not.toHaveBeenCalled();
  });
});

describe('checking and enabling the backup', () => {
  it.each([
    ['corrupt metadata', corrupt, '[KeyBackup] Skipping backup enable — corrupt backup metadata on server'],
    ['any other failure', new Error('boom'), '[KeyBackup] Failed to check the key backup:'],
  ])('%s is logged, never raised', async (_name, error, logged) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const crypto = { checkKeyBackupAndEnable: vi.fn(async () => Promise.reject(error)) };
    await expect(checkKeyBackupAndEnableSafe(crypto as never)).resolves.toBeUndefined();
    expect(warn.mock.calls[0]?.[0]).toBe(logged);
  });
});

describe('making sure the new backup is in use', () => {
  it('checks again until the engine uploads to the server\'s current version, a bounded number of times', async () => {
    const { ensureKeyBackupActive } = await import('./keyBackupRepair');
    const { client, crypto } = fakeServer(() => '5');
    let active: string | null = null;
    // The first check is a stale one that finds nothing; the second one enables the backup.
    let checks = 0;
    Object.assign(crypto, {
      getActiveSessionBackupVersion: vi.fn(async () => active),
      checkKeyBackupAndEnable: vi.fn(async () => {
        checks += 1;
        if (checks >= 2) active = '5';
        return null;
      }),
    });
    await expect(ensureKeyBackupActive(client)).resolves.toBe(true);
    expect(checks).toBe(2);

    active = null;
    checks = -100;
    await expect(ensureKeyBackupActive(client, 3)).resolves.toBe(false);
    expect(checks).toBe(-97);
  });
});
