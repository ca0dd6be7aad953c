// Restoring room keys from the server-side key backup and decrypting again
// what failed before. One restore per client runs at a time, and a client
// that restored once only re-decrypts on later calls.
import type { EventTimeline, MatrixClient } from 'matrix-js-sdk';
import { navigationStore } from '../state/navigation';
import { restoreKeyBackupInSlices, yieldToMain } from './slicedBackupRestore';

/** Events asked to decrypt again per turn of the page. */
export const REDECRYPT_SLICE = 10;

interface RestoreRecord {
  running?: Promise<void>;
  completed: boolean;
}

const restores = new WeakMap<MatrixClient, RestoreRecord>();

/**
 * Asks every encrypted event of `timeline` that failed, newest first, to
 * retry its decryption; a few at a time, with a turn for the page between.
 */
export async function decryptAllTimelineEvent(client: MatrixClient, timeline: EventTimeline, pause: () => Promise<void> = yieldToMain): Promise<void> {
  const crypto = client.getCrypto();
  const events = timeline
    .getEvents()
    .filter((ev) => ev.isEncrypted() && (ev.isDecryptionFailure() || ev.getType() === 'm.room.encrypted'))
    .reverse();
  for (let i = 0; i < events.length; i += REDECRYPT_SLICE) {
    if (i > 0) await pause();
    await Promise.all(
      events.slice(i, i + REDECRYPT_SLICE).map(async (ev) => {
        if (crypto) await ev.attemptDecryption(crypto as never, { isRetry: true });
        else await client.decryptEventIfNeeded(ev, { isRetry: true });
      }),
    );
  }
}

/**
 * The rooms whose keys matter most: the one on screen, then those whose live
 * timeline shows undecryptable messages, most recently active first.
 */
export function roomsToRestoreFirst(client: MatrixClient, selectedRoomId: string | null): string[] {
  const failing = client
    .getRooms()
    .filter((room) => room.getLiveTimeline().getEvents().some((ev) => ev.isDecryptionFailure()))
    .sort((a, b) => b.getLastActiveTimestamp() - a.getLastActiveTimestamp())
    .map((room) => room.roomId);
  return selectedRoomId ? [selectedRoomId, ...failing.filter((id) => id !== selectedRoomId)] : failing;
}

/** Every timeline of every room known to the client decrypts again; failures are ignored. */
export async function decryptAllRoomsEvents(client: MatrixClient): Promise<void> {
  const jobs: Promise<void>[] = [];
  for (const room of client.getRooms()) {
    const timelines = new Set<EventTimeline>([room.getLiveTimeline(), ...room.getUnfilteredTimelineSet().getTimelines()]);
    for (const timeline of timelines) jobs.push(decryptAllTimelineEvent(client, timeline).catch(() => undefined));
  }
  await Promise.all(jobs);
}

/**
 * Loads the backup key from secret storage when it can (a key cached from
 * an earlier run suffices), restores the room keys from the key backup and
 * decrypts again. Without a backup key nothing is marked done, so a later
 * call may try again.
 */
export function restoreSessionBackupAndDecrypt(client: MatrixClient): Promise<void> {
  let record = restores.get(client);
  if (!record) restores.set(client, (record = { completed: false }));
  if (record.completed) return decryptAllRoomsEvents(client);
  if (record.running) return record.running;
  const current = record;
  current.running = (async () => {
    const crypto = client.getCrypto();
    if (!crypto) return;
    try {
      await crypto.loadSessionBackupPrivateKeyFromSecretStorage();
    } catch {
      // The key may already be cached on this device.
    }
    const key = await crypto.getSessionBackupPrivateKey();
    if (!key) return;
    await restoreKeyBackupInSlices(client, crypto, { firstRooms: roomsToRestoreFirst(client, navigationStore.getState().selectedRoomId) });
    await decryptAllRoomsEvents(client);
    current.completed = true;
  })().finally(() => {
    current.running = undefined;
  });
  return current.running;
}
