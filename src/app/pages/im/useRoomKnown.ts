import { useCallback, useSyncExternalStore } from 'react';
import { ClientEvent, RoomEvent, type MatrixClient } from 'matrix-js-sdk';

/** Whether the client has the room; turns true as soon as the room arrives (a stored room id may come before its first sync). */
export function useRoomKnown(client: MatrixClient, roomId: string | null): boolean {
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
  return useSyncExternalStore(subscribe, () => (roomId ? client.getRoom(roomId) !== null : false));
}
