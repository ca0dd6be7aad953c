import { EventType, KnownMembership, type Room } from 'matrix-js-sdk';
import { isEffectiveDMRoom } from '../../matrix/direct/directChats';
import type { DMRoomMap } from '../../matrix/direct/dmRoomMap';

/** Where a room appears: the chats list (direct chats and every invite) or the groups list. */
export type RoomListKind = 'direct' | 'group' | 'direct-invite' | 'group-invite';

function ownMemberEventIsDirect(room: Room): boolean {
  const userId = room.myUserId;
  const event = room.currentState.getStateEvents(EventType.RoomMember, userId);
  return event?.getContent().is_direct === true;
}

export function classifyRoom(room: Room, map: DMRoomMap | undefined): RoomListKind | null {
  const membership = room.getMyMembership();
  if (membership === KnownMembership.Join) {
    if (isEffectiveDMRoom(room, map)) return 'direct';
    const small = room.getInvitedAndJoinedMemberCount() <= 2;
    if (small && (map?.getUserIdForRoomId(room.roomId) || ownMemberEventIsDirect(room))) return 'direct';
    return 'group';
  }
  if (membership === KnownMembership.Invite) {
    return map?.getUserIdForRoomId(room.roomId) || room.getDMInviter() ? 'direct-invite' : 'group-invite';
  }
  return null;
}

/** Activity key of the chat lists: newest first; equal activity keeps the order the client learned of the rooms. */
export interface ActivityKey {
  lastActive: number;
  order: number;
}

export function compareByActivity(a: ActivityKey, b: ActivityKey): number {
  return b.lastActive - a.lastActive || a.order - b.order;
}

/** The room's last activity for ordering; a room without events counts as 0. */
export function lastActiveOf(room: Room): number {
  const ts = room.getLastActiveTimestamp();
  return Number.isFinite(ts) && ts !== Number.MIN_SAFE_INTEGER ? ts : 0;
}
