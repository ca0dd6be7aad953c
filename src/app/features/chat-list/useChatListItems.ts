import { useMemo } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { lastActiveOf, useRoomListSnapshot, type RoomListSnapshot } from '../../system/state/rooms';
import { useChatListPins, type ChatListPins } from './pins';
import { orderChatList } from './rules';

export type ChatListKind = 'chats' | 'groups';

/** One entry of a virtualised list: an invite, the archive entry, or a room row. */
export type ChatListItem =
  | { kind: 'invite'; roomId: string; key: string }
  | { kind: 'archive'; key: 'archive'; roomIds: readonly string[] }
  | { kind: 'room'; roomId: string; key: string; pinned: boolean };

export type RoomItem = Extract<ChatListItem, { kind: 'room' }>;
export type InviteItem = Extract<ChatListItem, { kind: 'invite' }>;

/**
 * The archive entry of the chats list's normal view: every joined room
 * (direct chat or group) that is archived, or null when there is none.
 */
export function archiveEntryItem(
  snapshot: Pick<RoomListSnapshot, 'directIds' | 'groupIds'>,
  kind: ChatListKind,
  archiveView: boolean,
  archivedIds: ReadonlySet<string>,
): ChatListItem | null {
  if (kind !== 'chats' || archiveView || archivedIds.size === 0) return null;
  const roomIds = [...snapshot.directIds, ...snapshot.groupIds].filter((id) => archivedIds.has(id));
  return roomIds.length > 0 ? { kind: 'archive', key: 'archive', roomIds } : null;
}

/** The invite rows of a list: every invite in the chats list, group invites only in the group list; never searched. */
export function inviteItems(snapshot: Pick<RoomListSnapshot, 'inviteIds' | 'directInviteIds'>, kind: ChatListKind): InviteItem[] {
  const ids = kind === 'chats' ? snapshot.inviteIds : snapshot.inviteIds.filter((id) => !snapshot.directInviteIds.has(id));
  return ids.map((roomId) => ({ kind: 'invite', roomId, key: `invite:${roomId}` }));
}

/**
 * The room rows of a list: searched, archive-filtered, pins first. The group
 * list never uses the archive view (archived groups are dropped there).
 */
export function roomItems(
  activityOrderedIds: readonly string[],
  kind: ChatListKind,
  searchText: string,
  archiveView: boolean,
  pins: ChatListPins,
  nameOf: (roomId: string) => string,
): RoomItem[] {
  const inArchive = kind === 'chats' && archiveView;
  const pinnedIds = inArchive ? pins.archivedPinnedIds : pins.pinnedIds;
  const pinned = new Set(pinnedIds);
  return orderChatList(activityOrderedIds, { searchText, archiveView: inArchive, archivedIds: pins.archivedIds, pinnedIds, nameOf }).map(
    (roomId) => ({ kind: 'room', roomId, key: roomId, pinned: pinned.has(roomId) }),
  );
}

/**
 * The archived rooms of both lists, newest activity first: the archive view
 * shows archived groups too, which appear nowhere else (the group list drops
 * them), so that they can be opened and unarchived.
 */
export function archivedRoomIds(directIds: readonly string[], groupIds: readonly string[], archivedIds: ReadonlySet<string>, activityOf: (roomId: string) => number): string[] {
  const a = directIds.filter((id) => archivedIds.has(id));
  const b = groupIds.filter((id) => archivedIds.has(id));
  const merged: string[] = [];
  let i = 0;
  let j = 0;
  while (i < a.length || j < b.length) {
    if (j >= b.length || (i < a.length && activityOf(a[i]) >= activityOf(b[j]))) merged.push(a[i++]);
    else merged.push(b[j++]);
  }
  return merged;
}

/**
 * The rows of the chats list (direct chats and every invite) or of the "My"
 * group list (groups and group invites): invites first in the client's order,
 * then the rooms.
 */
export function useChatListItems(client: MatrixClient, kind: ChatListKind, searchText: string, archiveView = false): ChatListItem[] {
  const snapshot = useRoomListSnapshot();
  const pins = useChatListPins();
  const inArchive = kind === 'chats' && archiveView;
  const ids = useMemo(
    () =>
      inArchive
        ? archivedRoomIds(snapshot.directIds, snapshot.groupIds, pins.archivedIds, (id) => {
            const room = client.getRoom(id);
            return room ? lastActiveOf(room) : 0;
          })
        : kind === 'chats'
          ? snapshot.directIds
          : snapshot.groupIds,
    [client, inArchive, kind, snapshot.directIds, snapshot.groupIds, pins.archivedIds],
  );
  // Names only matter while searching; a renamed room bumps the version.
  const nameVersion = searchText.trim() !== '' ? snapshot.version : 0;

  const rooms = useMemo(
    () => roomItems(ids, kind, searchText, archiveView, pins, (roomId) => client.getRoom(roomId)?.name ?? ''),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [client, ids, kind, searchText, archiveView, pins, nameVersion],
  );
  const invites = useMemo(() => inviteItems(snapshot, kind), [kind, snapshot.inviteIds, snapshot.directInviteIds]); // eslint-disable-line react-hooks/exhaustive-deps
  const archive = useMemo(
    () => archiveEntryItem(snapshot, kind, archiveView, pins.archivedIds),
    [kind, archiveView, pins.archivedIds, snapshot.directIds, snapshot.groupIds], // eslint-disable-line react-hooks/exhaustive-deps
  );
  return useMemo(() => (archive ? [...invites, archive, ...rooms] : [...invites, ...rooms]), [invites, archive, rooms]);
}
