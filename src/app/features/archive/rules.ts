// Rules of the archive record ("io.veyra.chats.archive"): reading it in
// either spelling, and the list operations that keep its invariants (an
// archived room is never pinned in the normal lists, archived-pinned rooms
// are archived, no list holds a room twice).
import { isRecord } from '../../shared/utils/values';

export const ARCHIVE_EVENT_TYPE = 'io.veyra.chats.archive';
export const ARCHIVE_RECORD_VERSION = 1;

export interface ArchiveLists {
  archivedRoomIds: readonly string[];
  pinnedRoomIds: readonly string[];
  archivedPinnedRoomIds: readonly string[];
}

export const EMPTY_ARCHIVE_LISTS: ArchiveLists = Object.freeze({ archivedRoomIds: [], pinnedRoomIds: [], archivedPinnedRoomIds: [] });

export type ArchiveRecordRead =
  | { kind: 'none' }
  /** A version this client does not know: kept, never overwritten. */
  | { kind: 'unknown-version'; version: unknown }
  | { kind: 'lists'; updatedAt: number | undefined; lists: ArchiveLists };

function roomIdList(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  const seen = new Set<string>();
  for (const item of value) if (typeof item === 'string' && item !== '') seen.add(item);
  return [...seen];
}

const pick = (raw: Record<string, unknown>, camel: string, snake: string): unknown => (raw[camel] !== undefined ? raw[camel] : raw[snake]);

/** Reads the record; the camel-case spelling wins over the snake-case one. */
export function parseArchiveRecord(raw: unknown): ArchiveRecordRead {
  if (!isRecord(raw) || raw.version === undefined) return { kind: 'none' };
  if (raw.version !== ARCHIVE_RECORD_VERSION) return { kind: 'unknown-version', version: raw.version };
  const updatedAt = pick(raw, 'updatedAt', 'updated_at');
  return {
    kind: 'lists',
    updatedAt: typeof updatedAt === 'number' && Number.isFinite(updatedAt) ? updatedAt : undefined,
    lists: {
      archivedRoomIds: roomIdList(pick(raw, 'archivedRoomIds', 'archived_room_ids')),
      pinnedRoomIds: roomIdList(pick(raw, 'pinnedRoomIds', 'pinned_room_ids')),
      archivedPinnedRoomIds: roomIdList(pick(raw, 'archivedPinnedRoomIds', 'archived_pinned_ids')),
    },
  };
}

export function archiveRecord(lists: ArchiveLists, updatedAt: number): Record<string, unknown> {
  return {
    version: ARCHIVE_RECORD_VERSION,
    archivedRoomIds: lists.archivedRoomIds,
    pinnedRoomIds: lists.pinnedRoomIds,
    archivedPinnedRoomIds: lists.archivedPinnedRoomIds,
    updatedAt,
  };
}

const without = (list: readonly string[], roomId: string) => (list.includes(roomId) ? list.filter((id) => id !== roomId) : list);
const withAdded = (list: readonly string[], roomId: string) => (list.includes(roomId) ? list : [...list, roomId]);

export function archiveRoom(lists: ArchiveLists, roomId: string): ArchiveLists {
  return { ...lists, archivedRoomIds: withAdded(lists.archivedRoomIds, roomId), pinnedRoomIds: without(lists.pinnedRoomIds, roomId) };
}

export function unarchiveRoom(lists: ArchiveLists, roomId: string): ArchiveLists {
  return { ...lists, archivedRoomIds: without(lists.archivedRoomIds, roomId), archivedPinnedRoomIds: without(lists.archivedPinnedRoomIds, roomId) };
}

/** Refused (unchanged) for an archived room. */
export function pinRoom(lists: ArchiveLists, roomId: string): ArchiveLists {
  if (lists.archivedRoomIds.includes(roomId)) return lists;
  return { ...lists, pinnedRoomIds: withAdded(lists.pinnedRoomIds, roomId) };
}

export function unpinRoom(lists: ArchiveLists, roomId: string): ArchiveLists {
  return { ...lists, pinnedRoomIds: without(lists.pinnedRoomIds, roomId) };
}

/** Only archived rooms go into the archive's own pinned list. */
export function pinArchivedRoom(lists: ArchiveLists, roomId: string): ArchiveLists {
  if (!lists.archivedRoomIds.includes(roomId)) return lists;
  return { ...lists, archivedPinnedRoomIds: withAdded(lists.archivedPinnedRoomIds, roomId) };
}

export function unpinArchivedRoom(lists: ArchiveLists, roomId: string): ArchiveLists {
  return { ...lists, archivedPinnedRoomIds: without(lists.archivedPinnedRoomIds, roomId) };
}

function reorder(list: readonly string[], roomId: string, newIndex: number): readonly string[] {
  const from = list.indexOf(roomId);
  if (from < 0) return list;
  const rest = list.filter((id) => id !== roomId);
  const at = Math.max(0, Math.min(rest.length, Math.trunc(newIndex)));
  if (at === from) return list;
  return [...rest.slice(0, at), roomId, ...rest.slice(at)];
}

/** The dragged room takes the place `newIndex`; the rooms between shift by one. Nothing for a room not pinned. */
export function reorderPinnedRoom(lists: ArchiveLists, roomId: string, newIndex: number): ArchiveLists {
  const pinnedRoomIds = reorder(lists.pinnedRoomIds, roomId, newIndex);
  return pinnedRoomIds === lists.pinnedRoomIds ? lists : { ...lists, pinnedRoomIds };
}

/** The same within the archive's pinned list. */
export function reorderArchivedPinnedRoom(lists: ArchiveLists, roomId: string, newIndex: number): ArchiveLists {
  const archivedPinnedRoomIds = reorder(lists.archivedPinnedRoomIds, roomId, newIndex);
  return archivedPinnedRoomIds === lists.archivedPinnedRoomIds ? lists : { ...lists, archivedPinnedRoomIds };
}

/** The context menu's "Pin"/"Unpin": archived rooms toggle in the archive's own list. */
export function togglePin(lists: ArchiveLists, roomId: string): ArchiveLists {
  if (lists.archivedRoomIds.includes(roomId)) {
    return lists.archivedPinnedRoomIds.includes(roomId) ? unpinArchivedRoom(lists, roomId) : pinArchivedRoom(lists, roomId);
  }
  return lists.pinnedRoomIds.includes(roomId) ? unpinRoom(lists, roomId) : pinRoom(lists, roomId);
}

/** Whether the menu says "Unpin" for the room. */
export function isPinnedForMenu(lists: ArchiveLists, roomId: string): boolean {
  return lists.archivedRoomIds.includes(roomId) ? lists.archivedPinnedRoomIds.includes(roomId) : lists.pinnedRoomIds.includes(roomId);
}
