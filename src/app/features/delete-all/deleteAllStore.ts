// The page's delete-all runs, one per room at most. A run lives here rather
// than in the panel that started it, so it goes on when the panel closes;
// its record in storage lets the next start of the page resume it.
import { useStore } from 'zustand';
import { createStore } from 'zustand/vanilla';
import { Direction, type MatrixClient, type MatrixEvent, type Room } from 'matrix-js-sdk';
import { EVENT_ENCRYPTED, HISTORY_PAGE_SIZE } from '../../entities/message';
import { pagePacing } from './pacedRedactions';
import { DELETE_ALL_RECORD_PREFIX, deleteAllProgress, withDeleteAllRecord, type DeleteAllRecord } from './rules';
import { readDeleteAllRecords, runDeleteAll, type DeleteAllHost, type DeleteAllRecordStore } from './deleteAllRun';

export interface DeleteAllRunState {
  deleting: boolean;
  deleted: number;
  total: number;
  /** 0 to 100. */
  progress: number;
  /** The run failed unexpectedly. */
  failed: boolean;
  /** Started by a reload's resume rather than by the user here. */
  resumed: boolean;
}

interface RunsState {
  runs: Readonly<Record<string, DeleteAllRunState>>;
}

const IDLE_RUN: DeleteAllRunState = { deleting: false, deleted: 0, total: 0, progress: 0, failed: false, resumed: false };

export const deleteAllRuns = createStore<RunsState>()(() => ({ runs: {} }));

function patchRun(roomId: string, patch: Partial<DeleteAllRunState> | null): void {
  deleteAllRuns.setState((s) => {
    const runs = { ...s.runs };
    if (patch === null) delete runs[roomId];
    else runs[roomId] = { ...IDLE_RUN, ...runs[roomId], ...patch };
    return { runs };
  });
}

export function useDeleteAllRun(roomId: string | undefined): DeleteAllRunState | undefined {
  return useStore(deleteAllRuns, (s) => (roomId ? s.runs[roomId] : undefined));
}

export function isDeleteAllRunning(roomId: string): boolean {
  return deleteAllRuns.getState().runs[roomId]?.deleting === true;
}

export function recordStoreFor(userId: string, storage: Storage | undefined = globalThis.localStorage): DeleteAllRecordStore {
  const key = DELETE_ALL_RECORD_PREFIX + userId;
  return {
    read: () => storage?.getItem(key) ?? null,
    write: (value) => {
      if (value === null) storage?.removeItem(key);
      else storage?.setItem(key, value);
    },
  };
}

/** Pages a timeline of thread replies to its start (the server's pages of the thread relation). */
async function loadThreadReplies(client: MatrixClient, roomId: string, rootId: string): Promise<MatrixEvent[]> {
  const events: MatrixEvent[] = [];
  let from: string | undefined;
  // A bound on pages, in case a server keeps handing out tokens.
  for (let page = 0; page < 1_000; page++) {
    const res = await client.relations(roomId, rootId, 'm.thread', null, { dir: Direction.Backward, limit: HISTORY_PAGE_SIZE, ...(from ? { from } : {}) });
    events.push(...res.events);
    if (!res.nextBatch || res.nextBatch === from) break;
    from = res.nextBatch;
  }
  return events;
}

/**
 * Everything of the room's history the client can reach: the live timeline
 * paged to its start, then the replies of every thread (with thread support
 * they are not part of the main timeline), decrypted where the keys allow.
 */
export async function loadWholeHistory(client: MatrixClient, room: Room): Promise<MatrixEvent[]> {
  for (;;) {
    let more: boolean;
    try {
      more = await client.paginateEventTimeline(room.getLiveTimeline(), { backwards: true, limit: HISTORY_PAGE_SIZE });
    } catch (error) {
      console.warn('[DeleteAll] History paging stopped:', error);
      break;
    }
    if (!more) break;
  }
  const events = [...room.getLiveTimeline().getEvents()];
  try {
    await room.createThreadsTimelineSets();
    await room.fetchRoomThreads();
  } catch (error) {
    console.warn('[DeleteAll] Could not list the threads:', error);
  }
  for (const thread of room.getThreads()) {
    events.push(...thread.events);
    try {
      events.push(...(await loadThreadReplies(client, room.roomId, thread.id)));
    } catch (error) {
      console.warn('[DeleteAll] Could not load a thread:', error);
    }
  }
  await Promise.all(
    events.filter((ev) => ev.getType() === EVENT_ENCRYPTED).map((ev) => client.decryptEventIfNeeded(ev).catch(() => undefined)),
  );
  return events;
}

function hostFor(client: MatrixClient, room: Room): DeleteAllHost {
  const userId = client.getSafeUserId();
  return {
    roomId: room.roomId,
    userId,
    displayName: () => room.getMember(userId)?.name || userId,
    loadAllEvents: () => loadWholeHistory(client, room),
    redact: (eventId) => client.redactEvent(room.roomId, eventId),
    sendNotice: (content, txnId) => client.sendEvent(room.roomId, 'm.room.message' as never, content as never, txnId),
    newTxnId: () => client.makeTxnId(),
  };
}

async function run(client: MatrixClient, room: Room, resume?: DeleteAllRecord): Promise<'nothing' | 'done' | 'failed' | 'busy'> {
  const roomId = room.roomId;
  if (isDeleteAllRunning(roomId)) return 'busy';
  const deleted = resume?.deleted ?? 0;
  const total = resume?.total ?? 0;
  patchRun(roomId, { deleting: true, failed: false, deleted, total, progress: deleteAllProgress(deleted, total), resumed: resume !== undefined });
  try {
    const outcome = await runDeleteAll(
      hostFor(client, room),
      recordStoreFor(client.getSafeUserId()),
      pagePacing(),
      ({ deleted, total }) => patchRun(roomId, { deleted, total, progress: deleteAllProgress(deleted, total) }),
      resume,
    );
    patchRun(roomId, null);
    return outcome.kind;
  } catch (error) {
    console.warn('[DeleteAll] Run failed:', error);
    patchRun(roomId, { deleting: false, failed: true });
    return 'failed';
  }
}

/** Starts deleting every message of the room (nothing when a run is already going). */
export function startDeleteAll(client: MatrixClient, room: Room): Promise<'nothing' | 'done' | 'failed' | 'busy'> {
  return run(client, room);
}

/** Carries on the runs a previous page left unfinished, in the rooms the user is still in. */
export function resumeDeleteAllRuns(client: MatrixClient): void {
  const store = recordStoreFor(client.getSafeUserId());
  for (const record of readDeleteAllRecords(store)) {
    const room = client.getRoom(record.roomId);
    if (!room || room.getMyMembership() !== 'join') {
      // Nothing left to do where the user cannot delete any more.
      const rest = withDeleteAllRecord(readDeleteAllRecords(store), record.roomId, null);
      store.write(rest.length > 0 ? JSON.stringify(rest) : null);
      continue;
    }
    void run(client, room, record);
  }
}
