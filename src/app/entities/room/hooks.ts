import { useEffect, useState, useSyncExternalStore, useCallback } from 'react';
import { ClientEvent, RoomEvent, UserEvent, type MatrixClient, type Room, type RoomEmittedEvents, type User } from 'matrix-js-sdk';
import type { Presence } from '../../shared/ui';
import { getLocalpart } from '../../shared/utils/userId';

/**
 * A counter that moves whenever `room` emits one of `events`, so a component
 * re-reads the room (which the client library changes in place).
 */
export function useRoomSignal(room: Room | null | undefined, events: readonly RoomEmittedEvents[]): number {
  const [version, setVersion] = useState(0);
  const key = events.join('|');
  useEffect(() => {
    if (!room) return;
    const bump = () => setVersion((v) => v + 1);
    const names = key.split('|') as RoomEmittedEvents[];
    for (const name of names) room.on(name as never, bump as never);
    return () => {
      for (const name of names) room.removeListener(name as never, bump as never);
    };
  }, [room, key]);
  return version;
}

/**
 * The room with this id once the client knows it, else null. A stored room id
 * may come before the room's first sync; the room may also go away.
 */
export function useRoom(client: MatrixClient, roomId: string | null): Room | null {
  const subscribe = useCallback(
    (listener: () => void) => {
      client.on(ClientEvent.Room, listener);
      client.on(ClientEvent.DeleteRoom, listener);
      client.on(RoomEvent.MyMembership, listener);
      return () => {
        client.removeListener(ClientEvent.Room, listener);
        client.removeListener(ClientEvent.DeleteRoom, listener);
        client.removeListener(RoomEvent.MyMembership, listener);
      };
    },
    [client],
  );
  return useSyncExternalStore(subscribe, () => (roomId ? client.getRoom(roomId) : null));
}

export type PresenceState = Presence;

function presenceOf(user: User | null | undefined): PresenceState {
  const p = user?.presence;
  return p === 'online' || p === 'unavailable' ? p : 'offline';
}

/** A user's presence, "offline" when unknown; follows presence events. */
export function usePresence(client: MatrixClient, userId: string | undefined): PresenceState {
  const subscribe = useCallback(
    (listener: () => void) => {
      if (!userId) return () => {};
      const onPresence = (_event: unknown, user: User) => {
        if (user.userId === userId) listener();
      };
      client.on(UserEvent.Presence, onPresence);
      return () => void client.removeListener(UserEvent.Presence, onPresence);
    },
    [client, userId],
  );
  return useSyncExternalStore(subscribe, () => (userId ? presenceOf(client.getUser(userId)) : 'offline'));
}

export interface OwnProfile {
  userId: string;
  displayName?: string;
  avatarMxc?: string;
}

/** The signed-in user's display name and avatar: from the client's user record, refreshed once from the server. */
export function useOwnProfile(client: MatrixClient): OwnProfile {
  const userId = client.getSafeUserId();
  const read = (): OwnProfile => {
    const user = client.getUser(userId);
    return { userId, displayName: user?.displayName || undefined, avatarMxc: user?.avatarUrl || undefined };
  };
  const [profile, setProfile] = useState<OwnProfile>(read);
  useEffect(() => {
    let alive = true;
    const update = (_event: unknown, user: User) => {
      if (user.userId === userId) setProfile(read());
    };
    client.on(UserEvent.DisplayName, update);
    client.on(UserEvent.AvatarUrl, update);
    client
      .getProfileInfo(userId)
      .then((info) => {
        if (!alive) return;
        setProfile((current) => ({
          userId,
          displayName: info.displayname || current.displayName,
          avatarMxc: info.avatar_url || current.avatarMxc,
        }));
      })
      .catch((error: unknown) => console.warn('[PageIM] Failed to load own profile:', error));
    return () => {
      alive = false;
      client.removeListener(UserEvent.DisplayName, update);
      client.removeListener(UserEvent.AvatarUrl, update);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [client, userId]);
  return profile;
}

/** The name of the signed-in user: display name, else the id's localpart, else "User". */
export function ownDisplayName(profile: Pick<OwnProfile, 'userId' | 'displayName'>, fallback = 'User'): string {
  if (profile.displayName) return profile.displayName;
  return getLocalpart(profile.userId) || fallback;
}
