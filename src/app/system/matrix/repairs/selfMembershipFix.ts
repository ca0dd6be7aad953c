import { ClientEvent, EventType, KnownMembership, SyncState, type MatrixClient, type Room } from 'matrix-js-sdk';
import { DMRoomMap } from '../direct/dmRoomMap';
import { guessAndSetDMRoom, isEffectiveDMRoom } from '../direct/directChats';

// With lazy member loading the homeserver leaves out the user's own membership
// in rooms where they have not spoken lately, and the room then looks left.
// We load the member list once per room, and fall back to "join" (a room in
// the sync's joined section can only be joined). The same sweep gives direct
// chats that lack an m.direct entry their marker.

export function isSweepState(state: SyncState | string | null): boolean {
  return state === SyncState.Prepared || state === SyncState.Syncing;
}

function ownMembershipEvent(room: Room, userId: string) {
  return room.currentState.getStateEvents(EventType.RoomMember, userId);
}

export function installLazyLoadSelfMembershipFix(client: MatrixClient): () => void {
  const tried = new Set<string>();
  const markerWritten = new Set<string>();
  const markerPending = new Set<string>();

  const repairMembership = async (room: Room): Promise<void> => {
    const userId = client.getUserId();
    if (!userId || tried.has(room.roomId) || ownMembershipEvent(room, userId)) return;
    // An invite arrives with its own stripped state; it must not be turned into a join.
    if (room.getMyMembership() === KnownMembership.Invite) return;
    tried.add(room.roomId);
    try {
      await room.loadMembersIfNeeded();
      const own = ownMembershipEvent(room, userId);
      const membership = own?.getContent().membership;
      if (typeof membership === 'string') {
        room.updateMyMembership(membership);
        room.recalculate();
        return;
      }
    } catch (error) {
      console.warn(`[SelfMembershipFix] Could not load the members of ${room.roomId}:`, error);
    }
    room.updateMyMembership(KnownMembership.Join);
  };

  const writeMissingMarkers = (): void => {
    const map = DMRoomMap.sharedOrUndefined();
    if (!map) return;
    for (const room of client.getRooms()) {
      const roomId = room.roomId;
      if (markerWritten.has(roomId) || markerPending.has(roomId)) continue;
      if (room.getMyMembership() !== KnownMembership.Join) continue;
      if (map.listsRoom(roomId)) {
        markerWritten.add(roomId);
        continue;
      }
      if (!isEffectiveDMRoom(room, map)) continue;
      markerPending.add(roomId);
      guessAndSetDMRoom(client, room, true)
        .then(() => markerWritten.add(roomId))
        .catch((error: unknown) => console.warn(`[SelfMembershipFix] Could not mark ${roomId} as a direct chat:`, error))
        .finally(() => markerPending.delete(roomId));
    }
  };

  const onRoom = (room: Room): void => void repairMembership(room);
  const onSync = (state: SyncState): void => {
    if (!isSweepState(state)) return;
    for (const room of client.getRooms()) void repairMembership(room);
    writeMissingMarkers();
  };

  client.on(ClientEvent.Room, onRoom);
  client.on(ClientEvent.Sync, onSync);
  return () => {
    client.removeListener(ClientEvent.Room, onRoom);
    client.removeListener(ClientEvent.Sync, onSync);
  };
}
