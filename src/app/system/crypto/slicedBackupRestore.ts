// Restoring the room keys of the server-side key backup without holding the
// page's main thread for long: the keys are decrypted by the crypto engine in
// a worker (or, where workers are missing, on the main thread a few at a
// time) and imported into the engine in small slices, with a turn for the
// page between slices. The engine's own restore does both in batches of 200,
// which blocks input and painting for hundreds of milliseconds.
import { ClientPrefix, Method, type MatrixClient } from 'matrix-js-sdk';
import type { BackupDecryptor, CryptoBackend } from 'matrix-js-sdk/lib/common-crypto/CryptoBackend';
import type { CryptoApi, KeyBackupInfo, KeyBackupRestoreResult, KeyBackupSession } from 'matrix-js-sdk/lib/crypto-api';
import { encodeBase64 } from 'matrix-js-sdk/lib/base64';
import type { BackedUpSession, BackupDecryptRequest, BackupDecryptResponse } from './backupDecryptProtocol';
import { readServerKeyBackup } from './keyBackupRepair';

/** Keys imported into the engine in the first slice; later slices follow how long the last one took. */
export const IMPORT_SLICE = 10;
export const MIN_IMPORT_SLICE = 4;
export const MAX_IMPORT_SLICE = 50;
/** What one slice should take; the engine's work after each storage read grows with the slice. */
export const IMPORT_TARGET_MS = 25;

/** The next slice's size: halved when the last one took long, grown when it was quick. */
export function nextImportSlice(current: number, tookMs: number): number {
  if (tookMs > IMPORT_TARGET_MS * 1.5) return Math.max(MIN_IMPORT_SLICE, Math.floor(current / 2));
  if (tookMs < IMPORT_TARGET_MS / 2) return Math.min(MAX_IMPORT_SLICE, Math.ceil(current * 1.5));
  return current;
}
/** Sessions handed to the worker per batch (imports start after the first batch). */
export const DECRYPT_BATCH = 100;
/** Sessions decrypted per slice when there is no worker. */
export const MAIN_THREAD_DECRYPT_SLICE = 10;

type RoomKey = Record<string, unknown>;

/** Lets input, paints and timers run before the next slice. */
export function yieldToMain(): Promise<void> {
  const scheduler = (globalThis as { scheduler?: { yield?: () => Promise<void> } }).scheduler;
  if (typeof scheduler?.yield === 'function') return scheduler.yield();
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

/** The backed-up sessions of a `/room_keys/keys` answer; malformed entries are left out. */
export function backedUpSessions(body: unknown): BackedUpSession[] {
  const rooms = isRecord(body) && isRecord(body.rooms) ? body.rooms : {};
  const sessions: BackedUpSession[] = [];
  for (const [roomId, room] of Object.entries(rooms)) {
    if (!isRecord(room) || !isRecord(room.sessions)) continue;
    for (const [sessionId, session] of Object.entries(room.sessions)) {
      const data = isRecord(session) && isRecord(session.session_data) ? session.session_data : null;
      if (!data || typeof data.ephemeral !== 'string' || typeof data.mac !== 'string' || typeof data.ciphertext !== 'string') continue;
      sessions.push({ roomId, sessionId, data: { ephemeral: data.ephemeral, mac: data.mac, ciphertext: data.ciphertext } });
    }
  }
  return sessions;
}

/**
 * Sessions in restore order: those of `first` rooms (in that order) before
 * the rest, each room's sessions kept together. Restoring the room on screen
 * first makes it readable at once and redraws it once, not with every slice.
 */
export function orderSessionsForRestore(sessions: readonly BackedUpSession[], first: readonly string[]): BackedUpSession[] {
  const rank = new Map<string, number>();
  first.forEach((roomId, i) => rank.has(roomId) || rank.set(roomId, i));
  const order = (roomId: string) => rank.get(roomId) ?? first.length;
  return sessions
    .map((session, index) => ({ session, index }))
    .sort((a, b) => order(a.session.roomId) - order(b.session.roomId) || a.index - b.index)
    .map(({ session }) => session);
}

export interface SessionDecryptor {
  decrypt(batch: BackedUpSession[]): Promise<RoomKey[]>;
  close(): void;
}

/** Decrypts with the engine's decryptor on the main thread, a few sessions per turn. */
export function mainThreadDecryptor(decryptor: BackupDecryptor, pause: () => Promise<void> = yieldToMain): SessionDecryptor {
  return {
    async decrypt(batch) {
      const keys: RoomKey[] = [];
      for (let i = 0; i < batch.length; i += MAIN_THREAD_DECRYPT_SLICE) {
        const slice = batch.slice(i, i + MAIN_THREAD_DECRYPT_SLICE);
        // One room per call: the engine's decryptor takes a room's sessions by id.
        for (const session of slice) {
          const decrypted = await decryptor.decryptSessions({ [session.sessionId]: { session_data: session.data } as unknown as KeyBackupSession });
          for (const key of decrypted) keys.push({ ...(key as unknown as RoomKey), room_id: session.roomId });
        }
        await pause();
      }
      return keys;
    },
    close() {
      // The engine's decryptor is freed by the restore.
    },
  };
}

let prepared: Worker | null = null;

function startWorker(): Worker | null {
  if (typeof Worker === 'undefined') return null;
  try {
    const worker = new Worker(new URL('./backupDecrypt.worker.ts', import.meta.url), { type: 'module', name: 'veyra-backup-decrypt' });
    worker.postMessage({ type: 'load' } satisfies BackupDecryptRequest);
    return worker;
  } catch {
    return null;
  }
}

/**
 * Starts the decryption worker ahead, so the engine's code is compiled while
 * the entered key is checked. Returns the release for when no restore took it.
 */
export function prepareBackupDecryptWorker(): () => void {
  if (!prepared) prepared = startWorker();
  const mine = prepared;
  return () => {
    if (mine && prepared === mine) {
      mine.terminate();
      prepared = null;
    }
  };
}

/** A worker with the engine's backup key; null when workers are missing or it cannot start. */
export async function workerDecryptor(key: Uint8Array): Promise<SessionDecryptor | null> {
  const worker = prepared ?? startWorker();
  prepared = null;
  if (!worker) return null;
  const pending = new Map<number, { resolve: (keys: RoomKey[]) => void; reject: (error: Error) => void }>();
  let fail: (reason: string) => void = () => undefined;
  const ready = new Promise<boolean>((resolve) => {
    fail = (reason) => {
      resolve(false);
      for (const { reject } of pending.values()) reject(new Error(`Backup decryption worker failed: ${reason}`));
      pending.clear();
    };
    worker.onmessage = (event: MessageEvent<BackupDecryptResponse>) => {
      const message = event.data;
      if (message.type === 'ready') resolve(true);
      else if (message.type === 'failed') fail(message.reason);
      else if (message.type === 'decrypted') {
        pending.get(message.id)?.resolve(message.keys);
        pending.delete(message.id);
      }
    };
    worker.onerror = (event) => {
      event.preventDefault();
      fail('error');
    };
  });
  const send = (message: BackupDecryptRequest) => worker.postMessage(message);
  send({ type: 'key', key: encodeBase64(key) });
  if (!(await ready)) {
    worker.terminate();
    return null;
  }
  let nextId = 0;
  return {
    decrypt(batch) {
      const id = (nextId += 1);
      return new Promise<RoomKey[]>((resolve, reject) => {
        pending.set(id, { resolve, reject });
        send({ type: 'decrypt', id, sessions: batch });
      });
    },
    close() {
      send({ type: 'close' });
      worker.terminate();
    },
  };
}

type SlicedBackend = Pick<CryptoBackend, 'getBackupDecryptor' | 'importBackedUpRoomKeys'>;

function canRestoreInSlices(crypto: CryptoApi): crypto is CryptoApi & SlicedBackend {
  const backend = crypto as Partial<SlicedBackend>;
  return typeof backend.getBackupDecryptor === 'function' && typeof backend.importBackedUpRoomKeys === 'function';
}

export interface SlicedRestoreDeps {
  createWorkerDecryptor?: (key: Uint8Array) => Promise<SessionDecryptor | null>;
  pause?: () => Promise<void>;
  /** Rooms whose keys are restored first. */
  firstRooms?: readonly string[];
  /** The clock that times the import slices. */
  now?: () => number;
}

/**
 * Restores every room key of the server's current backup with this device's
 * backup key. Falls back to the engine's own restore when it does not offer
 * the pieces this needs.
 */
export async function restoreKeyBackupInSlices(client: MatrixClient, crypto: CryptoApi, deps: SlicedRestoreDeps = {}): Promise<KeyBackupRestoreResult> {
  if (!canRestoreInSlices(crypto)) return crypto.restoreKeyBackup();
  const pause = deps.pause ?? yieldToMain;
  const now = deps.now ?? (() => performance.now());
  const key = await crypto.getSessionBackupPrivateKey();
  if (!key) throw new Error('No backup decryption key on this device');
  const info: KeyBackupInfo | null = await readServerKeyBackup(client);
  if (!info?.version) throw new Error('No key backup on the server');
  const version = info.version;
  // Also checks that the key belongs to this backup.
  const engineDecryptor = await crypto.getBackupDecryptor(info, key);
  const fallback = mainThreadDecryptor(engineDecryptor, pause);
  // The worker starts while the keys download.
  const starting = (deps.createWorkerDecryptor ?? workerDecryptor)(key).catch(() => null);
  let decryptor: SessionDecryptor | null = null;
  try {
    const body = await client.http.authedRequest(Method.Get, '/room_keys/keys', { version }, undefined, { prefix: ClientPrefix.V3 });
    const sessions = orderSessionsForRestore(backedUpSessions(body), deps.firstRooms ?? []);
    const batches: BackedUpSession[][] = [];
    for (let i = 0; i < sessions.length; i += DECRYPT_BATCH) batches.push(sessions.slice(i, i + DECRYPT_BATCH));

    decryptor = (await starting) ?? fallback;
    const worker = decryptor;
    // The worker decrypts ahead while the main thread imports.
    const decrypted = batches.map((batch) => worker.decrypt(batch).catch(() => fallback.decrypt(batch)));
    decrypted.forEach((p) => p.catch(() => undefined));

    let imported = 0;
    let size = IMPORT_SLICE;
    for (const batchKeys of decrypted) {
      const keys = await batchKeys;
      for (let i = 0; i < keys.length; ) {
        const slice = keys.slice(i, i + size);
        i += slice.length;
        const started = now();
        try {
          await crypto.importBackedUpRoomKeys(slice as never, version);
          imported += slice.length;
        } catch (error) {
          console.warn('[KeyBackup] Importing restored room keys failed:', error instanceof Error ? error.message : error);
        }
        size = nextImportSlice(size, now() - started);
        await pause();
      }
    }
    return { total: sessions.length, imported };
  } finally {
    (decryptor ?? (await starting))?.close();
    engineDecryptor.free();
  }
}
