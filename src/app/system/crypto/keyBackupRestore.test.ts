import { describe, expect, it, vi } from 'vitest';
import type { EventTimeline, MatrixClient, MatrixEvent, Room } from 'matrix-js-sdk';
import { decryptAllTimelineEvent, restoreSessionBackupAndDecrypt, roomsToRestoreFirst } from './keyBackupRestore';
import { orderSessionsForRestore } from './slicedBackupRestore';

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
    // One look at the rooms to order the restore; then every call decrypts the rooms again: the two shared calls once, the later call once more.
    expect(client.getRooms).toHaveBeenCalledTimes(3);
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

describe('rooms restored first', () => {
  const room = (roomId: string, failing: boolean, active: number) =>
    ({
      roomId,
      getLastActiveTimestamp: () => active,
      getLiveTimeline: () => ({ getEvents: () => [{ isDecryptionFailure: () => failing }] }),
    }) as unknown as Room;

  it('the room on screen, then rooms with undecryptable messages by recent activity', () => {
    const client = { getRooms: () => [room('!quiet', false, 9), room('!old', true, 1), room('!open', true, 5), room('!new', true, 7)] } as unknown as MatrixClient;
    expect(roomsToRestoreFirst(client, '!open')).toEqual(['!open', '!new', '!old']);
    expect(roomsToRestoreFirst(client, null)).toEqual(['!new', '!open', '!old']);
  });

  it('orders sessions room by room without splitting a room', () => {
    const s = (roomId: string, sessionId: string) => ({ roomId, sessionId, data: { ephemeral: '', mac: '', ciphertext: '' } });
    const ordered = orderSessionsForRestore([s('!a', '1'), s('!b', '2'), s('!c', '3'), s('!b', '4'), s('!a', '5')], ['!b', '!c']);
    expect(ordered.map((x) => x.sessionId)).toEqual(['2', '4', '3', '1', '5']);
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
