// Names of rooms and of the people in them, as the room lists show them.
import type { Room, RoomMember } from 'matrix-js-sdk';
import { getLocalpart } from '../../shared/utils/userId';

/**
 * The other participant of a direct chat: the member the client names the
 * room after, else the first joined member other than the user.
 */
export function directChatPartner(room: Room): RoomMember | undefined {
  const fallback = room.getAvatarFallbackMember();
  if (fallback) return fallback;
  return room.getJoinedMembers().find((m) => m.userId !== room.myUserId);
}

/** The partner's name for a direct chat (display name, else user id), or undefined when alone. */
export function directChatPartnerName(room: Room): string | undefined {
  const partner = directChatPartner(room);
  return partner ? partner.name || partner.userId : undefined;
}

/** The user id the client guesses as the partner of a direct chat (for presence). */
export function directChatPartnerId(room: Room): string | undefined {
  const guess = room.guessDMUserId();
  return guess && guess !== room.myUserId ? guess : undefined;
}

/** A direct chat still waiting for its partner: one member joined, someone invited. */
export function isPendingDirectInvite(room: Room): boolean {
  return room.getJoinedMemberCount() === 1 && room.getInvitedMemberCount() >= 1;
}

/** A member's name as a list shows it: the member name, else the localpart, else undefined. */
export function memberDisplayName(room: Room, userId: string | undefined): string | undefined {
  if (!userId) return undefined;
  const member = room.getMember(userId);
  if (member?.name && member.name !== userId) return member.name;
  return getLocalpart(userId) || undefined;
}
