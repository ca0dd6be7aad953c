// What the chat header names: the partner of a direct chat (or the group),
// and the line below the name.
import { KnownMembership, type Room, type RoomMember } from 'matrix-js-sdk';
import { textRef, type DisplayText } from '../../entities/message';
import { getLocalpart, looksLikeUserId, serverOfUserId, withoutUserIdSuffix } from '../../shared/utils/userId';

/** The partner of a direct chat: the first joined member other than the user, else the first invited one. */
export function getDirectChatPartner(room: Room, myUserId: string | null): RoomMember | undefined {
  const others = room.getMembers().filter((m) => m.userId !== myUserId);
  return (
    others.find((m) => m.membership === KnownMembership.Join) ?? others.find((m) => m.membership === KnownMembership.Invite)
  );
}

/**
 * The partner's display name without a disambiguating " (@user:server)";
 * undefined when it is missing, is the user id, or looks like one.
 */
export function partnerDisplayName(member: Pick<RoomMember, 'name' | 'userId'>): string | undefined {
  const name = withoutUserIdSuffix(member.name ?? '').trim();
  if (name === '' || name === member.userId || looksLikeUserId(name)) return undefined;
  return name;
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
  const server = serverOfUserId(partner.userId) ?? '';
  return {
    title: display ?? (local || textRef('message.unknown_sender')),
    subtitle: display ? [local, server].filter(Boolean).join(':') : server,
    partner,
  };
}
