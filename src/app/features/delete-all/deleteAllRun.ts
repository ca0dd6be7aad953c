// One delete-all run over a room: load the whole history, choose the events,
// redact them through the paced runner while recording progress, then post
// the notice. The record written before the first redaction lets a reload
// resume the run: the same choice (up to the same origin time), the count
// carried on, and the notice sent with the same transaction id.
import type { MatrixEvent } from 'matrix-js-sdk';
import { runPacedRedactions, type PacedRedactionDeps } from './pacedRedactions';
import {
  buildDeleteAllNotice,
  parseDeleteAllRecords,
  selectDeletableEvents,
  withDeleteAllRecord,
  type DeleteAllNoticeContent,
  type DeleteAllRecord,
} from './rules';

/** What a run needs from the client, for one room. */
export interface DeleteAllHost {
  roomId: string;
  userId: string;
  /** The user's member name in the room, else the user id. */
  displayName(): string;
  /** Every event of the room's history the client can load (main timeline and threads), decrypted where possible. */
  loadAllEvents(): Promise<MatrixEvent[]>;
  redact(eventId: string): Promise<unknown>;
  sendNotice(content: DeleteAllNoticeContent, txnId: string): Promise<unknown>;
  newTxnId(): string;
}

/** Where the records of running deletions are kept (one text per user). */
export interface DeleteAllRecordStore {
  read(): string | null;
  write(value: string | null): void;
}

export interface DeleteAllProgress {
  deleted: number;
  total: number;
}

export type DeleteAllOutcome =
  | { kind: 'nothing' }
  | { kind: 'done'; deleted: number; total: number };

function saveRecord(store: DeleteAllRecordStore, roomId: string, record: DeleteAllRecord | null): void {
  try {
    const next = withDeleteAllRecord(parseDeleteAllRecords(store.read()), roomId, record);
    store.write(next.length > 0 ? JSON.stringify(next) : null);
  } catch (error) {
    // A full or refused storage costs only the ability to resume.
    console.warn('[DeleteAll] Could not store the run record:', error);
  }
}

export function readDeleteAllRecords(store: DeleteAllRecordStore): DeleteAllRecord[] {
  try {
    return parseDeleteAllRecords(store.read());
  } catch {
    return [];
  }
}

/**
 * Runs (or, given `resume`, carries on) the deletion. Throws only on an
 * unexpected failure; a failing redaction is skipped and logged.
 */
export async function runDeleteAll(
  host: DeleteAllHost,
  store: DeleteAllRecordStore,
  pacing: Omit<PacedRedactionDeps, 'redact'>,
  onProgress: (p: DeleteAllProgress) => void,
  resume?: DeleteAllRecord,
): Promise<DeleteAllOutcome> {
  const events = await host.loadAllEvents();
  const chosen = selectDeletableEvents(events, resume ? { untilTs: resume.untilTs } : {});
  if (chosen.length === 0 && (resume?.deleted ?? 0) === 0) {
    if (resume) saveRecord(store, host.roomId, null);
    return { kind: 'nothing' };
  }

  const record: DeleteAllRecord = resume
    ? { ...resume, total: Math.max(resume.total, resume.deleted + chosen.length) }
    : {
        roomId: host.roomId,
        untilTs: chosen.reduce((latest, ev) => Math.max(latest, ev.getTs()), 0),
        deleted: 0,
        total: chosen.length,
        noticeTxnId: host.newTxnId(),
      };
  saveRecord(store, host.roomId, record);
  onProgress({ deleted: record.deleted, total: record.total });

  const ids = chosen.map((ev) => ev.getId()!);
  let deleted = record.deleted;
  const result = await runPacedRedactions(ids, { ...pacing, redact: (id) => host.redact(id) }, {
    logPrefix: '[DeleteAll]',
    onEvent: (step) => {
      if (!step.redacted) return;
      deleted = record.deleted + step.deleted;
      saveRecord(store, host.roomId, { ...record, deleted });
      onProgress({ deleted, total: record.total });
    },
  });

  // A redaction under way when the page went away may have reached the server without being
  // counted; of what the first run chose, whatever is not left over is gone.
  if (resume) deleted = Math.max(deleted, record.total - result.skipped.length);
  await host.sendNotice(buildDeleteAllNotice(host.displayName(), host.userId, deleted), record.noticeTxnId);
  saveRecord(store, host.roomId, null);
  return { kind: 'done', deleted, total: record.total };
}
