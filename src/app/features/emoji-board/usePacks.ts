// The packs a board offers, following account data and the rooms' pack state.
import { useEffect, useMemo, useState } from 'react';
import { ClientEvent, RoomStateEvent, type MatrixClient, type MatrixEvent, type Room } from 'matrix-js-sdk';
import {
  EMOTE_ROOMS_TYPE,
  ROOM_EMOTES_TYPE,
  USER_EMOTES_TYPE,
  getGlobalImagePacks,
  getRoomImagePacks,
  getUserImagePack,
  imagePackRooms,
  relevantImagePacks,
  type ImagePack,
  type ImageUsage,
} from './imagePacks';

/** Changes whenever a pack source of the client changes. */
function usePackVersion(client: MatrixClient): number {
  const [version, setVersion] = useState(0);
  useEffect(() => {
    const bump = () => setVersion((v) => v + 1);
    const onAccountData = (event: MatrixEvent) => {
      const type = event.getType();
      if (type === USER_EMOTES_TYPE || type === EMOTE_ROOMS_TYPE) bump();
    };
    const onState = (event: MatrixEvent) => {
      if (event.getType() === ROOM_EMOTES_TYPE) bump();
    };
    client.on(ClientEvent.AccountData, onAccountData);
    client.on(RoomStateEvent.Events, onState);
    return () => {
      client.off(ClientEvent.AccountData, onAccountData);
      client.off(RoomStateEvent.Events, onState);
    };
  }, [client]);
  return version;
}

/** The packs with images of `usage` for these rooms: personal, global, then the rooms' own. */
export function useRelevantImagePacks(client: MatrixClient, usage: ImageUsage, rooms: readonly Room[]): ImagePack[] {
  const version = usePackVersion(client);
  return useMemo(
    () => {
      try {
        return relevantImagePacks(usage, getUserImagePack(client), getGlobalImagePacks(client), rooms.flatMap((room) => getRoomImagePacks(room)));
      } catch (err) {
        console.warn('[EmojiBoard] Image packs could not be read', err);
        return [];
      }
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [client, usage, rooms, version],
  );
}

/** The room and its parent spaces, whose packs apply in that room. */
export function useImagePackRooms(client: MatrixClient, roomId: string | undefined): Room[] {
  const version = usePackVersion(client);
  // eslint-disable-next-line react-hooks/exhaustive-deps
  return useMemo(() => (roomId ? imagePackRooms(client, roomId) : []), [client, roomId, version]);
}
