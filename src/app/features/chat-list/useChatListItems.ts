import { useMemo } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { useRoomListSnapshot, type RoomListSnapshot } from '../../system/state/rooms';
import { useChatListPins, type ChatListPins } from './pins';
import { orderChatList } from './rules';

export type ChatListKind = 'chats' | 'groups';

/** One entry of a virtualised list: an invite, or a room row. */
export type ChatListItem = { kind: 'invite'; roomId: string; key: string } | { kind: 'room'; roomId: string; key: string; pinned: boolean };

/** The invite rows of a list: every invite in the chats list, group invites only in the group list; never searched. */
export function inviteItems(snapshot: Pick<RoomListSnapshot, 'inviteIds' | 'directInviteIds'>, kind: ChatListKind): ChatListItem[] {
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
): ChatListItem[] {
  const inArchive = kind === 'chats' && archiveView;
  const pinnedIds = inArchive ? pins.archivedPinnedIds : pins.pinnedIds;
  const pinned = new Set(pinnedIds);
  return orderChatList(activityOrderedIds, { searchText, archiveView: inArchive, archivedIds: pins.archivedIds, pinnedIds, nameOf }).map(
    (roomId) => ({ kind: 'room', roomId, key: roomId, pinned: pinned.has(roomId) }),
  );
}

/**
 * The rows of the chats list (direct chats and every invite) or of the "My"
 * group list (groups and group invites): invites first in the client's order,
 * then the rooms.
 */
export function useChatListItems(client: MatrixClient, kind: ChatListKind, searchText: string, archiveView = false): ChatListItem[] {
  const snapshot = useRoomListSnapshot();
  const pins = useChatListPins();
  const ids = kind === 'chats' ? snapshot.directIds : snapshot.groupIds;
  // Names only matter while searching; a renamed room bumps the version.
  const nameVersion = searchText.trim() !== '' ? snapshot.version : 0;

  const rooms = useMemo(
    () => roomItems(ids, kind, searchText, archiveView, pins, (roomId) => client.getRoom(roomId)?.name ?? ''),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [client, ids, kind, searchText, archiveView, pins, nameVersion],
  );
  const invites = useMemo(() => inviteItems(snapshot, kind), [kind, snapshot.inviteIds, snapshot.directInviteIds]); // eslint-disable-line react-hooks/exhaustive-deps
  return useMemo(() => [...invites, ...rooms], [invites, rooms]);
}
