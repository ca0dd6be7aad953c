// What the chat header names: the partner of a direct chat (or the group),
// and the line below the name.
import { KnownMembership, type Room, type RoomMember } from 'matrix-js-sdk';
import { getLocalpart, looksLikeUserId, textRef, type DisplayText } from '../../entities/message';

/** The partner of a direct chat: the first joined member other than the user, else the first invited one. */
export function getDirectChatPartner(room: Room, myUserId: string | null): RoomMember | undefined {
  const others = room.getMembers().filter((m) => m.userId !== myUserId);
  return (
    others.find((m) => m.membership === KnownMembership.Join) ?? others.find((m) => m.membership === KnownMembership.Invite)
  );
}

const TRAILING_USER_ID = / \(@[^\s():]+:[^\s()]+\)$/;

/**
 * The partner's display name without a disambiguating " (@user:server)";
 * undefined when it is missing, is the user id, or looks like one.
 */
export function partnerDisplayName(member: Pick<RoomMember, 'name' | 'userId'>): string | undefined {
  const name = (member.name ?? '').replace(TRAILING_USER_ID, '').trim();
  if (name === '' || name === member.userId || looksLikeUserId(name)) return undefined;
  return name;
}

function serverOf(userId: string): string {
  const colon = userId.indexOf(':');
  return colon < 0 ? '' : userId.slice(colon + 1);
}

export interface HeaderNames {
  title: DisplayText;
  /** The line below the title when nobody is typing. */
  subtitle: DisplayText;
  /** The direct chat's partner, whose avatar and presence the header shows. */
  partner: RoomMember | undefined;
}

export function getHeaderNames(room: Room, isDirect: boolean, myUserId: string | null): HeaderNames {
  if (!isDirect) {
    return {
      title: room.name || textRef('chat.unnamed'),
      subtitle: textRef('chat.members', { count: room.getJoinedMemberCount() }),
      partner: undefined,
    };
  }
  const partner = getDirectChatPartner(room, myUserId);
  if (!partner) return { title: textRef('message.unknown_sender'), subtitle: '', partner };
  const display = partnerDisplayName(partner);
  const local = getLocalpart(partner.userId);
  const server = serverOf(partner.userId);
  return {
    title: display ?? (local || textRef('message.unknown_sender')),
    subtitle: display ? [local, server].filter(Boolean).join(':') : server,
    partner,
  };
}
