import { describe, expect, it, vi } from 'vitest';
import fc from 'fast-check';
import type { MatrixClient } from 'matrix-js-sdk';
import type { BackedUpSession } from './backupDecryptProtocol';
import {
  backedUpSessions,
  IMPORT_SLICE,
  IMPORT_TARGET_MS,
  MAIN_THREAD_DECRYPT_SLICE,
  MAX_IMPORT_SLICE,
  MIN_IMPORT_SLICE,
  nextImportSlice,
  restoreKeyBackupInSlices,
  type SessionDecryptor,
} from './slicedBackupRestore';

/** A backup of `perRoom` sessions in each of `rooms` rooms. */
function backupBody(rooms: number, perRoom: number) {
  const body: { rooms: Record<string, { sessions: Record<string, unknown> }> } = { rooms: {} };
  for (let r = 0; r < rooms; r++) {
    const sessions: Record<string, unknown> = {};
    for (let s = 0; s < perRoom; s++) sessions[`s${r}-${s}`] = { first_message_index: 0, forwarded_count: 0, is_verified: false, session_data: { ephemeral: 'e', mac: 'm', ciphertext: `c${r}-${s}` } };
    body.rooms[`!r${r}:hs`] = { sessions };
  }
  return body;
}

function fakeEngine(body: unknown, opts: { mismatch?: boolean; failImportAt?: number } = {}) {
  const imported: Record<string, unknown>[][] = [];
  const decryptor = {
    decryptSessions: vi.fn(async (sessions: Record<string, { session_data: { ciphertext: string } }>) =>
      Object.entries(sessions).map(([id, s]) => ({ session_id: id, session_key: `k-${s.session_data.ciphertext}` })),
    ),
    free: vi.fn(),
  };
  const crypto = {
    getSessionBackupPrivateKey: vi.fn(async () => new Uint8Array(32)),
    getBackupDecryptor: vi.fn(async () => {
      if (opts.mismatch) throw new Error('getBackupDecryptor: key backup on server does not match the decryption key');
      return decryptor;
    }),
    importBackedUpRoomKeys: vi.fn(async (keys: Record<string, unknown>[], version: string) => {
      expect(version).toBe('7');
      if (imported.length === opts.failImportAt) {
        imported.push([]);
        throw new Error('store full');
      }
      imported.push(keys);
    }),
    restoreKeyBackup: vi.fn(async () => ({ total: 0, imported: 0 })),
  };
  const client = {
    http: {
      authedRequest: vi.fn(async (_m: string, path: string, query?: Record<string, string>) => {
        if (path === '/room_keys/version') return { version: '7', algorithm: 'm.megolm_backup.v1.curve25519-aes-sha2', auth_data: {} };
        expect(query).toEqual({ version: '7' });
        return body;
      }),
    },
  } as unknown as MatrixClient;
  return { client, crypto, decryptor, imported };
}

/** Decrypts like the worker would: one key per session, tagged with its room. */
function fakeWorker(opts: { failBatch?: number } = {}): SessionDecryptor & { batches: number } {
  let batches = 0;
  return {
    get batches() {
      return batches;
    },
    decrypt: vi.fn(async (batch: BackedUpSession[]) => {
      batches += 1;
      if (batches === opts.failBatch) throw new Error('worker died');
      return batch.map((s) => ({ session_id: s.sessionId, room_id: s.roomId, session_key: `k-${s.data.ciphertext}` }));
    }),
    close: vi.fn(),
  };
}

describe('restoring the key backup in slices', () => {
  it('imports every key in slices that follow how long the last one took, with a turn for the page after each', async () => {
    const { client, crypto, decryptor, imported } = fakeEngine(backupBody(3, 70));
    const worker = fakeWorker();
    const pause = vi.fn(async () => undefined);
    // Each key costs 3 ms: slices settle around the target.
    let clock = 0;
    crypto.importBackedUpRoomKeys.mockImplementation(async (keys: Record<string, unknown>[]) => {
      clock += keys.length * 3;
      imported.push(keys);
    });
    const result = await restoreKeyBackupInSlices(client, crypto as never, { createWorkerDecryptor: async () => worker, pause, now: () => clock });
    expect(result).toEqual({ total: 210, imported: 210 });
    const sizes = imported.map((s) => s.length);
    expect(sizes[0]).toBe(IMPORT_SLICE);
    for (let i = 1; i < sizes.length - 1; i++) expect(sizes[i]).toBeLessThanOrEqual(nextImportSlice(sizes[i - 1], sizes[i - 1] * 3));
    expect(Math.max(...sizes) * 3).toBeLessThanOrEqual(IMPORT_TARGET_MS * 1.5);
    expect(pause).toHaveBeenCalledTimes(imported.length);
    const all = imported.flat();
    expect(new Set(all.map((k) => k.session_id)).size).toBe(210);
    expect(all.find((k) => k.session_id === 's2-5')?.room_id).toBe('!r2:hs');
    expect(decryptor.decryptSessions).not.toHaveBeenCalled();
    expect(worker.close).toHaveBeenCalled();
    expect(decryptor.free).toHaveBeenCalled();
  });

  it.each([
    [10, 40, 5],
    [5, 100, MIN_IMPORT_SLICE],
    [10, 5, 15],
    [40, 1, MAX_IMPORT_SLICE],
    [10, 20, 10],
  ])('a slice of %i keys that took %i ms is followed by one of %i', (size, took, next) => {
    expect(nextImportSlice(size, took)).toBe(next);
  });

  it('without a worker, decrypts on the main thread a few sessions per turn', async () => {
    const { client, crypto, decryptor, imported } = fakeEngine(backupBody(2, 15));
    const pause = vi.fn(async () => undefined);
    const result = await restoreKeyBackupInSlices(client, crypto as never, { createWorkerDecryptor: async () => null, pause, now: () => 0 });
    expect(result.imported).toBe(30);
    expect(decryptor.decryptSessions).toHaveBeenCalledTimes(30);
    expect(imported.flat().every((k) => typeof k.room_id === 'string')).toBe(true);
    // A turn after every decrypt slice and every import slice (quick imports grow: 10, then 15, then the last 5).
    expect(imported.map((s) => s.length)).toEqual([10, 15, 5]);
    expect(pause).toHaveBeenCalledTimes(Math.ceil(30 / MAIN_THREAD_DECRYPT_SLICE) + imported.length);
  });

  it('a batch the worker fails on is decrypted on the main thread instead', async () => {
    const { client, crypto, decryptor } = fakeEngine(backupBody(1, 250));
    const result = await restoreKeyBackupInSlices(client, crypto as never, { createWorkerDecryptor: async () => fakeWorker({ failBatch: 2 }), pause: async () => undefined });
    expect(result).toEqual({ total: 250, imported: 250 });
    expect(decryptor.decryptSessions).toHaveBeenCalledTimes(100);
  });

  it('a failed import slice is skipped and not counted; the rest goes on', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { client, crypto } = fakeEngine(backupBody(1, 60), { failImportAt: 1 });
    const result = await restoreKeyBackupInSlices(client, crypto as never, { createWorkerDecryptor: async () => fakeWorker(), pause: async () => undefined, now: () => 0 });
    // Slices of 10, 15 (fails), 23 and the last 12.
    expect(result).toEqual({ total: 60, imported: 60 - 15 });
  });

  it('a key that does not belong to the backup restores nothing', async () => {
    const { client, crypto, imported } = fakeEngine(backupBody(1, 5), { mismatch: true });
    await expect(restoreKeyBackupInSlices(client, crypto as never, { createWorkerDecryptor: async () => fakeWorker() })).rejects.toThrow('does not match');
    expect(imported).toEqual([]);
  });

  it("falls back to the engine's own restore when it lacks the pieces", async () => {
    const crypto = { restoreKeyBackup: vi.fn(async () => ({ total: 3, imported: 3 })) };
    await expect(restoreKeyBackupInSlices({} as MatrixClient, crypto as never)).resolves.toEqual({ total: 3, imported: 3 });
  });
});

describe('reading the downloaded backup', () => {
  it('keeps only well-formed sessions', () => {
    expect(
      backedUpSessions({
        rooms: {
          '!a:hs': { sessions: { good: { session_data: { ephemeral: 'e', mac: 'm', ciphertext: 'c' } }, noData: {}, badMac: { session_data: { ephemeral: 'e', mac: 1, ciphertext: 'c' } } } },
          '!b:hs': { sessions: null },
          '!c:hs': 'nonsense',
        },
      }),
    ).toEqual([{ roomId: '!a:hs', sessionId: 'good', data: { ephemeral: 'e', mac: 'm', ciphertext: 'c' } }]);
  });

  it('never throws on whatever the server sends', () => {
    fc.assert(
      fc.property(fc.jsonValue(), (value) => {
        expect(Array.isArray(backedUpSessions(value))).toBe(true);
        expect(Array.isArray(backedUpSessions({ rooms: { '!r:hs': { sessions: value } } }))).toBe(true);
      }),
    );
  });
});
