import { describe, expect, it, vi } from 'vitest';
import type { EventTimeline, MatrixClient, MatrixEvent } from 'matrix-js-sdk';
import { decryptAllTimelineEvent, restoreSessionBackupAndDecrypt } from './keyBackupRestore';

function fakeClient(opts: { key?: Uint8Array | null; loadFails?: boolean } = {}) {
  let key = opts.key ?? null;
  const crypto = {
    loadSessionBackupPrivateKeyFromSecretStorage: vi.fn(async () => {
      if (opts.loadFails) throw new Error('no secret storage');
    }),
    getSessionBackupPrivateKey: vi.fn(async () => key),
    restoreKeyBackup: vi.fn(async () => ({ total: 1, imported: 1 })),
  };
  const client = { getCrypto: () => crypto, getRooms: vi.fn(() => []) } as unknown as MatrixClient;
  return { client, crypto, setKey: (k: Uint8Array | null) => (key = k) };
}

describe('restoreSessionBackupAndDecrypt', () => {
  it('shares a running restore and afterwards only decrypts again', async () => {
    const { client, crypto } = fakeClient({ key: new Uint8Array([1]), loadFails: true });
    await Promise.all([restoreSessionBackupAndDecrypt(client), restoreSessionBackupAndDecrypt(client)]);
    expect(crypto.restoreKeyBackup).toHaveBeenCalledTimes(1);
    await restoreSessionBackupAndDecrypt(client);
    expect(crypto.restoreKeyBackup).toHaveBeenCalledTimes(1);
    // Every call decrypts the rooms again: the two shared calls once, the later call once more.
    expect(client.getRooms).toHaveBeenCalledTimes(2);
  });

  it('without a backup key restores nothing and tries again next time', async () => {
    const { client, crypto, setKey } = fakeClient();
    await restoreSessionBackupAndDecrypt(client);
    expect(crypto.restoreKeyBackup).not.toHaveBeenCalled();
    setKey(new Uint8Array([2]));
    await restoreSessionBackupAndDecrypt(client);
    expect(crypto.restoreKeyBackup).toHaveBeenCalledTimes(1);
  });

  it('a failed restore is not marked done', async () => {
    const { client, crypto } = fakeClient({ key: new Uint8Array([1]) });
    crypto.restoreKeyBackup.mockRejectedValueOnce(new Error('server down'));
    await expect(restoreSessionBackupAndDecrypt(client)).rejects.toThrow('server down');
    await restoreSessionBackupAndDecrypt(client);
    expect(crypto.restoreKeyBackup).toHaveBeenCalledTimes(2);
  });
});

describe('decryptAllTimelineEvent', () => {
  it('retries the encrypted events that failed, newest first', async () => {
    const order: string[] = [];
    const ev = (id: string, encrypted: boolean, failed: boolean) =>
      ({
        getId: () => id,
        isEncrypted: () => encrypted,
        isDecryptionFailure: () => failed,
        getType: () => 'm.room.message',
        attemptDecryption: vi.fn(async (_c: unknown, o: { isRetry?: boolean }) => {
          expect(o.isRetry).toBe(true);
          order.push(id);
        }),
      }) as unknown as MatrixEvent;
    const timeline = { getEvents: () => [ev('$old', true, true), ev('$plain', false, false), ev('$ok', true, false), ev('$new', true, true)] } as unknown as EventTimeline;
    const client = { getCrypto: () => ({}) } as unknown as MatrixClient;
    await decryptAllTimelineEvent(client, timeline);
    expect(order).toEqual(['$new', '$old']);
  });
});
