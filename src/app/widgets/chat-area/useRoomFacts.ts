// Facts about the shown room that the frame redraws on: whether it is a
// direct chat, whether it is encrypted.
import { useEffect, useReducer } from 'react';
import { EventType, RoomEvent, RoomStateEvent, type MatrixClient, type MatrixEvent, type Room, type RoomState } from 'matrix-js-sdk';
import { DMRoomMap, isEffectiveDMRoom, isRoomListedInDirectChats } from '../../system/matrix';

export interface RoomFacts {
  /** Treated as a direct chat (titles, texts, header). */
  isDirect: boolean;
  /** Listed in the user's `m.direct` (the send rules). */
  isListedDirect: boolean;
  isEncrypted: boolean;
}

function readFacts(client: MatrixClient, room: Room): RoomFacts {
  return {
    isDirect: isEffectiveDMRoom(room, DMRoomMap.sharedOrUndefined()),
    // The send rules ask m.direct itself, not the inviter of a direct invite.
    isListedDirect: isRoomListedInDirectChats(client, room.roomId),
    isEncrypted: room.hasEncryptionStateEvent(),
  };
}

export function useRoomFacts(client: MatrixClient, room: Room): RoomFacts {
  const [, bump] = useReducer((n: number) => n + 1, 0);
  useEffect(() => {
    const onState = (ev: MatrixEvent, state: RoomState) => {
      if (state.roomId !== room.roomId) return;
      const type = ev.getType();
      if (type === EventType.RoomEncryption || type === EventType.RoomMember || type === EventType.RoomName || type === EventType.RoomCanonicalAlias) bump();
    };
    const onMembership = (r: Room) => r.roomId === room.roomId && bump();
    client.on(RoomStateEvent.Events, onState);
    client.on(RoomEvent.MyMembership, onMembership);
    const unsubscribe = DMRoomMap.subscribe(bump);
    return () => {
      client.removeListener(RoomStateEvent.Events, onState);
      client.removeListener(RoomEvent.MyMembership, onMembership);
      unsubscribe();
    };
  }, [client, room]);
  return readFacts(client, room);
}
