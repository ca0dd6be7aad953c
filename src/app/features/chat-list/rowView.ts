// What one row of the chat list or the group list shows, read from the room
// as it is now (the client library changes rooms and events in place).
import { EventType, type MatrixClient, type MatrixEvent, type Room } from 'matrix-js-sdk';
import {
  avatarUrlFromMxc,
  directChatPartnerId,
  directChatPartnerName,
  getAvatarInfoForRoom,
  isPendingDirectInvite,
  memberDisplayName,
  type AvatarInfo,
} from '../../entities/room';
import { getLocalpart, shortUserName } from '../../shared/utils/userId';
import { inviterOf } from '../../system/matrix';
import { lastActiveOf } from '../../system/state/rooms';
import {
  directChatRowName,
  eventPreview,
  inviteRowName,
  latestPreviewableEvent,
  roleForPowerLevel,
  roomRole,
  truncatePreview,
  type RoomPreviewInfo,
  type RoomRole,
  type Translate,
} from './rules';

export const ROW_AVATAR_SIZE = 40;
export const INVITE_AVATAR_SIZE = 48;

export interface RoomRowView {
  roomId: string;
  name: string;
  isDirect: boolean;
  avatar: AvatarInfo;
  /** The partner whose presence dot a direct chat shows. */
  presenceUserId?: string;
  /** A direct chat whose partner has not joined yet. */
  pendingInvite: boolean;
  preview: RoomPreviewInfo;
  /** The event the preview was taken from (its decryption changes the preview). */
  previewEvent?: MatrixEvent;
  time: number;
  /** Groups only. */
  role?: RoomRole;
}

/**
 * The user's role in a group. The client's member record knows the creators
 * of newer room versions, who are not listed in the power levels at all.
 */
function ownRole(room: Room, powerLevels: Record<string, unknown> | undefined, userId: string): RoomRole {
  if (!powerLevels) return 'member';
  // The client works members' levels out once it has the room's creation event.
  const member = room.currentState.getStateEvents(EventType.RoomCreate, '') ? room.getMember(userId) : null;
  return member ? roleForPowerLevel(member.powerLevel) : roomRole(powerLevels, userId);
}

export function roomRowView(client: MatrixClient, room: Room, isDirect: boolean, t: Translate): RoomRowView {
  const previewEvent = latestPreviewableEvent(room);
  const preview = eventPreview(previewEvent, t);
  const text = preview.text === '' ? t('chats.no_messages_yet') : truncatePreview(preview.text);
  const rawName = isDirect ? directChatRowName(directChatPartnerName(room) ?? room.name) : room.name;
  const powerLevels = room.currentState.getStateEvents(EventType.RoomPowerLevels, '')?.getContent();
  return {
    roomId: room.roomId,
    name: rawName.trim() === '' ? t('chats.unnamed') : rawName,
    isDirect,
    avatar: getAvatarInfoForRoom(client, room, ROW_AVATAR_SIZE, isDirect, t('chats.chat')),
    presenceUserId: isDirect ? directChatPartnerId(room) : undefined,
    pendingInvite: isDirect && isPendingDirectInvite(room),
    preview: { type: preview.type, text },
    previewEvent,
    time: previewEvent?.getTs() ?? lastActiveOf(room),
    role: isDirect ? undefined : ownRole(room, powerLevels, client.getSafeUserId()),
  };
}

function hasStateEvent(room: Room, type: string): boolean {
  const content = room.currentState.getStateEvents(type, '')?.getContent();
  return !!content && Object.keys(content).length > 0;
}

export interface InviteRowView {
  roomId: string;
  name: string;
  /** Drawn as a direct chat: round avatar with the inviter's picture as fallback. */
  directStyle: boolean;
  inviterId?: string;
  inviterName: string;
  avatarUrl?: string;
  /** Used when the room has no picture of its own and is drawn as a direct chat. */
  inviterAvatarUrl?: string;
}

/**
 * An invite row. In the chats list an invite with a direct-chat inviter, or
 * without a name of its own, is drawn as a direct chat; the group list never
 * marks one by itself.
 */
export function inviteRowView(client: MatrixClient, room: Room, inChatsList: boolean, t: Translate): InviteRowView {
  const inviterId = inviterOf(room);
  const inviterName = memberDisplayName(room, inviterId) ?? t('chats.unknown_inviter');
  // A name of its own: set in the room's state, not made up by the client from its members.
  const hasOwnName = hasStateEvent(room, EventType.RoomName) || hasStateEvent(room, EventType.RoomCanonicalAlias);
  const name = shortUserName(inviteRowName(room.name, inviterName));
  const directStyle = inChatsList && (!!room.getDMInviter() || !hasOwnName);
  return {
    roomId: room.roomId,
    name: name || (inviterId ? getLocalpart(inviterId) : t('chats.unknown_inviter')),
    directStyle,
    inviterId,
    inviterName,
    avatarUrl: avatarUrlFromMxc(client, room.getMxcAvatarUrl(), INVITE_AVATAR_SIZE),
    inviterAvatarUrl: inviterId ? avatarUrlFromMxc(client, room.getMember(inviterId)?.getMxcAvatarUrl(), INVITE_AVATAR_SIZE) : undefined,
  };
}
