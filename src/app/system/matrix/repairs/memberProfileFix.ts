import { ClientEvent, type MatrixClient, type Room, type RoomMember } from 'matrix-js-sdk';
import { isSweepState } from './selfMembershipFix';

// The product homeserver writes the full user id (or nothing) as the display
// name of membership events and never updates them when profiles change. We
// look the profile up once per user and patch the member in place.

export interface MemberProfile {
  displayname?: string;
  avatar_url?: string;
}

/** True when the member event carries no real display name. */
export function needsProfileName(rawDisplayName: unknown, userId: string): boolean {
  return rawDisplayName === undefined || rawDisplayName === null || rawDisplayName === '' || rawDisplayName === userId;
}

/** The member event content after patching with `profile`, or undefined when the profile adds nothing. */
export function patchedMemberContent<T extends Record<string, unknown>>(content: T, profile: MemberProfile | null): T | undefined {
  if (!profile) return undefined;
  const name = typeof profile.displayname === 'string' && profile.displayname !== '' ? profile.displayname : undefined;
  const avatar = typeof profile.avatar_url === 'string' && profile.avatar_url !== '' ? profile.avatar_url : undefined;
  if (!name && !avatar) return undefined;
  const next: Record<string, unknown> = { ...content };
  if (name) next.displayname = name;
  if (avatar && !content.avatar_url) next.avatar_url = avatar;
  return next as T;
}

export function installMemberProfileFix(client: MatrixClient): () => void {
  const profiles = new Map<string, Promise<MemberProfile | null>>();
  const handled = new Map<string, Set<string>>();

  const profileOf = (userId: string): Promise<MemberProfile | null> => {
    let pending = profiles.get(userId);
    if (!pending) {
      pending = client.getProfileInfo(userId).then(
        (info) => info as MemberProfile,
        (error: unknown) => {
          console.warn(`[MemberProfileFix] Could not load the profile of ${userId}:`, error);
          return null;
        },
      );
      profiles.set(userId, pending);
    }
    return pending;
  };

  const patchMember = async (room: Room, member: RoomMember): Promise<void> => {
    const event = member.events.member;
    if (!event) return;
    const patched = patchedMemberContent(event.getContent(), await profileOf(member.userId));
    // The member may have sent a new membership event meanwhile; leave that one alone.
    if (!patched || member.events.member !== event) return;
    Object.assign(event.getContent(), patched);
    // Re-applying the event recomputes the member's name, its disambiguation and
    // the room's name cache; the room then announces a changed name.
    room.currentState.setStateEvents([event]);
    room.recalculate();
  };

  const sweepRoom = (room: Room): void => {
    let done = handled.get(room.roomId);
    if (!done) handled.set(room.roomId, (done = new Set()));
    for (const member of room.currentState.getMembers()) {
      if (done.has(member.userId)) continue;
      done.add(member.userId);
      if (needsProfileName(member.events.member?.getContent().displayname, member.userId)) void patchMember(room, member);
    }
  };

  const onRoom = (room: Room): void => sweepRoom(room);
  const onSync = (state: string): void => {
    if (!isSweepState(state)) return;
    for (const room of client.getRooms()) sweepRoom(room);
  };

  client.on(ClientEvent.Room, onRoom);
  client.on(ClientEvent.Sync, onSync);
  return () => {
    client.removeListener(ClientEvent.Room, onRoom);
    client.removeListener(ClientEvent.Sync, onSync);
  };
}
