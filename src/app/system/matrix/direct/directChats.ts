import { EventType, KnownMembership, Preset, Visibility, type MatrixClient, type Room, type RoomMember } from 'matrix-js-sdk';
import { shortUserName } from '../../../shared/utils/userId';
import { DMRoomMap } from './dmRoomMap';
import { rawDirectContentListsRoom, withDirectRoom, withoutDirectRoom } from './mDirect';

export interface StartDMResult {
  roomId: string;
  /** True when a new room was made. */
  created: boolean;
}

/** Writes `m.direct` as given; the content may hold entries of other clients that we pass through untouched. */
export function writeDirectContent(client: MatrixClient, content: Record<string, unknown>): Promise<unknown> {
  return client.setAccountData(EventType.Direct, content as Record<string, string[]>);
}

function rawDirectContent(client: MatrixClient): unknown {
  return client.getAccountData(EventType.Direct)?.getContent();
}

function hasStateEvent(room: Room, type: string): boolean {
  return (room.currentState.getStateEvents(type) ?? []).length > 0;
}

/**
 * Whether `room` counts as a direct chat right now. Before the shared map
 * exists only the invite marker and the member-count rule can answer.
 */
export function isEffectiveDMRoom(room: Room, map: DMRoomMap | undefined = DMRoomMap.sharedOrUndefined()): boolean {
  const members = room.getInvitedAndJoinedMemberCount();
  if (members > 2) return false;
  if (map?.getUserIdForRoomId(room.roomId)) return true;
  if (room.getDMInviter()) return true;
  // Exactly two: a group that was just created has one member and no name yet.
  return members === 2 && !hasStateEvent(room, EventType.RoomName) && !hasStateEvent(room, EventType.RoomCanonicalAlias);
}

function earliestMember(members: RoomMember[], exclude: string): RoomMember | undefined {
  let best: RoomMember | undefined;
  let bestTs = Infinity;
  for (const member of members) {
    if (member.userId === exclude) continue;
    const ts = member.events.member?.getTs() ?? Infinity;
    if (!best || ts < bestTs) {
      best = member;
      bestTs = ts;
    }
  }
  return best;
}

/** The likely partner of a direct chat: the longest-standing other member, joined ones first. */
export function guessDMRoomTargetId(room: Room, ownUserId: string): string {
  return (
    earliestMember(room.getJoinedMembers(), ownUserId)?.userId ??
    earliestMember(room.currentState.getMembers(), ownUserId)?.userId ??
    ownUserId
  );
}

/** Marks `roomId` as a direct chat with `userId` (or with nobody). Other clients' entries are kept. */
export async function setDMRoom(client: MatrixClient, roomId: string, userId?: string | null): Promise<void> {
  if (client.isGuest()) return;
  await writeDirectContent(client, withDirectRoom(rawDirectContent(client), roomId, userId));
}

export function guessAndSetDMRoom(client: MatrixClient, room: Room, isDirect: boolean): Promise<void> {
  const ownUserId = client.getSafeUserId();
  return setDMRoom(client, room.roomId, isDirect ? guessDMRoomTargetId(room, ownUserId) : null);
}

/** True when any list of the raw `m.direct` holds the room (the composer's plain test, no member-count rule). */
export function isRoomListedInDirectChats(client: MatrixClient, roomId: string): boolean {
  return rawDirectContentListsRoom(rawDirectContent(client), roomId);
}

/** The name a direct chat gets when a third person is invited: its first two joined members, " and " between. */
export function groupNameFromDirectChat(joinedMembers: readonly { userId: string; name?: string }[]): string | undefined {
  if (joinedMembers.length < 2) return undefined;
  return joinedMembers
    .slice(0, 2)
    .map((m) => shortUserName(m.name || m.userId))
    .join(' and ');
}

/**
 * Invites `userId` into `roomId`, with the reason when one is given. A direct chat becomes a group: it is named
 * after its two members first (when it has no name) and leaves `m.direct`
 * afterwards. Only the invite itself can fail the call.
 */
export async function inviteIntoRoom(
  client: MatrixClient,
  roomId: string,
  userId: string,
  map: DMRoomMap | undefined = DMRoomMap.sharedOrUndefined(),
  reason?: string,
): Promise<void> {
  const wasDirect = !!map?.getUserIdForRoomId(roomId);
  const room = client.getRoom(roomId);
  if (wasDirect && room) {
    const current = room.currentState.getStateEvents(EventType.RoomName, '')?.getContent().name;
    const named = typeof current === 'string' && current !== '';
    const name = groupNameFromDirectChat(room.getJoinedMembers().map((m) => ({ userId: m.userId, name: m.name })));
    if (!named && name) {
      try {
        await client.setRoomName(roomId, name);
      } catch (error) {
        console.warn('[DirectChats] Failed to name the chat before inviting:', error);
      }
    }
  }
  await client.invite(roomId, userId, reason ? { reason } : undefined);
  if (wasDirect) {
    await removeRoomFromDirectChats(client, roomId).catch((error: unknown) => console.warn('Failed to update m.direct after DM invite:', error));
  }
}

/** Drops `roomId` from every list of `m.direct`; writes only when something changed. */
export async function removeRoomFromDirectChats(client: MatrixClient, roomId: string): Promise<boolean> {
  const { content, changed } = withoutDirectRoom(rawDirectContent(client), roomId);
  if (changed) await writeDirectContent(client, content);
  return changed;
}

function activeMembers(room: Room): RoomMember[] {
  return room.getMembers().filter((m) => m.membership === KnownMembership.Join || m.membership === KnownMembership.Invite);
}

function isSuitableDM(room: Room, userId: string, allowPendingThirdPartyInvite: boolean): boolean {
  if (room.getMyMembership() !== KnownMembership.Join) return false;
  const members = activeMembers(room);
  if (members.length === 2 && members.some((m) => m.userId === userId)) return true;
  return (
    allowPendingThirdPartyInvite &&
    members.length === 1 &&
    (room.currentState.getStateEvents(EventType.RoomThirdPartyInvite) ?? []).length === 1
  );
}

function newestFirst(rooms: Room[]): Room[] {
  // Array.prototype.sort is stable: equal timestamps keep the candidates' order.
  return [...rooms].sort((a, b) => b.getLastActiveTimestamp() - a.getLastActiveTimestamp());
}

/** An existing direct chat with `userId`, the most recently active first. */
export function findDMForUser(client: MatrixClient, userId: string, map: DMRoomMap | undefined = DMRoomMap.sharedOrUndefined()): Room | undefined {
  if (!map) return undefined;
  const known = (ids: Iterable<string>) => [...ids].map((id) => client.getRoom(id)).filter((room): room is Room => room !== null);

  const listed = newestFirst(known(map.getDMRoomsForUserId(userId)).filter((room) => isSuitableDM(room, userId, true)));
  if (listed.length > 0) return listed[0];
  return newestFirst(known(map.getRoomIds()).filter((room) => isSuitableDM(room, userId, false)))[0];
}

/** Opens the existing direct chat with `userId`, or creates an encrypted one (a self-chat invites nobody). */
export async function startDM(client: MatrixClient, userId: string, map: DMRoomMap | undefined = DMRoomMap.sharedOrUndefined()): Promise<StartDMResult> {
  if (!userId || !userId.startsWith('@') || !userId.includes(':')) {
    throw new Error(`Invalid user ID "${userId}": expected the form @username:server`);
  }
  const ownUserId = client.getSafeUserId();
  if (userId !== ownUserId) {
    const existing = findDMForUser(client, userId, map);
    if (existing) return { roomId: existing.roomId, created: false };
    const listed = map
      ?.getDMRoomsForUserId(userId)
      .map((id) => client.getRoom(id))
      .find((room) => room?.getMyMembership() === KnownMembership.Join);
    if (listed) return { roomId: listed.roomId, created: false };
  }

  const { room_id: roomId } = await client.createRoom({
    preset: Preset.TrustedPrivateChat,
    visibility: Visibility.Private,
    is_direct: true,
    invite: userId === ownUserId ? [] : [userId],
    initial_state: [
      { type: EventType.RoomEncryption, state_key: '', content: { algorithm: 'm.megolm.v1.aes-sha2' } },
      { type: EventType.RoomGuestAccess, state_key: '', content: { guest_access: 'can_join' } },
    ],
  });
  await setDMRoom(client, roomId, userId);
  return { roomId, created: true };
}
