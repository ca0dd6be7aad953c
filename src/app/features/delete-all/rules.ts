// Rules of deleting every message of a room: which events a run deletes,
// the notice it posts afterwards, its progress, and the record that lets a
// run interrupted by a reload carry on where it stopped.
import type { MatrixEvent } from 'matrix-js-sdk';
import {
  AUTO_DELETE_NOTICE_KEY,
  DELETE_ALL_NOTICE_KEY,
  EVENT_MESSAGE,
  MSGTYPE_NOTICE,
  eventContent,
  isConfirmedEventId,
  isDecryptionFailureEvent,
} from '../../entities/message';

/** Event types a run deletes. */
export const DELETABLE_TYPES: ReadonlySet<string> = new Set([EVENT_MESSAGE, 'org.matrix.msc3381.poll.start', 'm.poll.start']);

/** The program's own notices (delete-all and auto-delete); no run ever deletes them. */
export function isSystemNotice(content: Readonly<Record<string, unknown>>): boolean {
  return content.msgtype === MSGTYPE_NOTICE && (content[DELETE_ALL_NOTICE_KEY] !== undefined || content[AUTO_DELETE_NOTICE_KEY] !== undefined);
}

export interface SelectionLimits {
  /** Only events at or before this origin time (a resumed run keeps to what the first run chose). */
  untilTs?: number;
}

/**
 * The events a run deletes, in timeline order, each id once: messages and
 * poll starts with a confirmed id that are not redacted and not one of the
 * program's notices. An event that failed to decrypt is left alone, since
 * nothing tells whether it is such a notice.
 */
export function selectDeletableEvents(events: readonly MatrixEvent[], limits: SelectionLimits = {}): MatrixEvent[] {
  const seen = new Set<string>();
  const chosen: MatrixEvent[] = [];
  for (const event of events) {
    const id = event.getId();
    if (!isConfirmedEventId(id) || seen.has(id)) continue;
    if (!DELETABLE_TYPES.has(event.getType()) || event.isRedacted()) continue;
    const content = eventContent(event);
    if (isSystemNotice(content) || isDecryptionFailureEvent(event, content)) continue;
    if (limits.untilTs !== undefined && event.getTs() > limits.untilTs) continue;
    seen.add(id);
    chosen.push(event);
  }
  return chosen;
}

export interface DeleteAllNoticeContent {
  msgtype: 'm.notice';
  body: string;
  'io.veyra.delete_all_notice': { deleted_count: number; deleted_by: string };
}

/** The notice posted after a run; `name` is the user's member name, else the user id. */
export function buildDeleteAllNotice(name: string, userId: string, deletedCount: number): DeleteAllNoticeContent {
  return {
    msgtype: MSGTYPE_NOTICE,
    body: `${name} deleted all messages (${deletedCount} messages)`,
    [DELETE_ALL_NOTICE_KEY]: { deleted_count: deletedCount, deleted_by: userId },
  } as DeleteAllNoticeContent;
}

/** Whole per cent of the run done; 0 while the total is unknown. */
export function deleteAllProgress(deleted: number, total: number): number {
  if (total <= 0) return 0;
  return Math.min(100, Math.round((deleted / total) * 100));
}

// ---------------------------------------------------------------------------
// The record of a running deletion, kept so a reload resumes it

export { DELETE_ALL_RECORD_PREFIX } from './recordKey';

export interface DeleteAllRecord {
  roomId: string;
  /** Latest origin time among the events the run chose. */
  untilTs: number;
  deleted: number;
  total: number;
  /** The notice's transaction id: sending it again after a reload cannot post it twice. */
  noticeTxnId: string;
}

function isRecord(value: unknown): value is DeleteAllRecord {
  if (typeof value !== 'object' || value === null) return false;
  const r = value as Record<string, unknown>;
  const count = (n: unknown) => typeof n === 'number' && Number.isInteger(n) && n >= 0;
  return (
    typeof r.roomId === 'string' && r.roomId !== '' &&
    typeof r.untilTs === 'number' && Number.isFinite(r.untilTs) &&
    count(r.deleted) && count(r.total) &&
    typeof r.noticeTxnId === 'string' && r.noticeTxnId !== ''
  );
}

/** The runs stored for a user; anything malformed is dropped, one run per room. */
export function parseDeleteAllRecords(raw: string | null): DeleteAllRecord[] {
  if (!raw) return [];
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  const byRoom = new Map<string, DeleteAllRecord>();
  for (const item of parsed) {
    if (isRecord(item) && !byRoom.has(item.roomId)) {
      const { roomId, untilTs, deleted, total, noticeTxnId } = item;
      byRoom.set(roomId, { roomId, untilTs, deleted, total, noticeTxnId });
    }
  }
  return [...byRoom.values()];
}

/** The stored runs with `record` put in place of the room's earlier one (or removed when `record` is null). */
export function withDeleteAllRecord(records: readonly DeleteAllRecord[], roomId: string, record: DeleteAllRecord | null): DeleteAllRecord[] {
  const rest = records.filter((r) => r.roomId !== roomId);
  return record ? [...rest, record] : rest;
}
