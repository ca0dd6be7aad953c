// Typing notices: sending the user's own (one notifier per shown room) and
// listing the members the server reports as typing.
import { useEffect, useMemo, useState } from 'react';
import { RoomMemberEvent, type MatrixClient, type MatrixEvent, type Room, type RoomMember } from 'matrix-js-sdk';
import { memberShortName } from '../../entities/message';
import { useSettingsStore } from '../../system/state/settings';
import { TypingNotifier } from './rules';

/** The typing sender of one room: `setTyping(bool)`; leaving the room withdraws an outstanding notice. */
export function useTypingStatusUpdater(client: MatrixClient, roomId: string | null): (typing: boolean) => void {
  const notifier = useMemo(
    () =>
      roomId
        ? new TypingNotifier({
            send: (typing, timeoutMs) => client.sendTyping(roomId, typing, timeoutMs ?? 0),
            enabled: () => useSettingsStore.getState().settings.showTypingIndicator,
          })
        : null,
    [client, roomId],
  );
  useEffect(() => () => notifier?.leave(), [notifier]);
  return useMemo(() => (typing: boolean) => notifier?.setTyping(typing), [notifier]);
}

/** "Someone" stands in for a member without any usable name. */
export const SOMEONE = Symbol('someone');

/** A typing member's name: the member name (its localpart when it is a user id), else the id's localpart. */
export function typingMemberName(member: Pick<RoomMember, 'name' | 'userId'>): string | typeof SOMEONE {
  return memberShortName(member.name, member.userId) || SOMEONE;
}

/** Names of the room's members flagged as typing, the current user left out. */
export function listTypingNames(room: Room, myUserId: string | null, someone: string): string[] {
  return room
    .getMembers()
    .filter((m) => m.typing && m.userId !== myUserId)
    .map((m) => {
      const name = typingMemberName(m);
      return name === SOMEONE ? someone : name;
    });
}

/** Who is typing in `room` (empty without a room). */
export function useTypingIndicator(client: MatrixClient, room: Room | null, someone: string): string[] {
  const [names, setNames] = useState<string[]>([]);
  useEffect(() => {
    if (!room) {
      setNames([]);
      return;
    }
    const me = client.getUserId();
    setNames(listTypingNames(room, me, someone));
    const onTyping = (_ev: MatrixEvent, member: RoomMember) => {
      if (member.roomId !== room.roomId || member.userId === me) return;
      const next = listTypingNames(room, me, someone);
      setNames((prev) => (prev.length === next.length && prev.every((n, i) => n === next[i]) ? prev : next));
    };
    client.on(RoomMemberEvent.Typing, onTyping);
    return () => void client.removeListener(RoomMemberEvent.Typing, onTyping);
  }, [client, room, someone]);
  return names;
}
