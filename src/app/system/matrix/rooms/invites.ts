import { EventType, type MatrixClient, type Room } from 'matrix-js-sdk';
import { setDMRoom } from '../direct/directChats';

/** Who invited the user: the direct-chat inviter of a direct invite, else the sender of the invite membership. */
export function inviterOf(room: Room): string | undefined {
  const direct = room.getDMInviter();
  if (direct) return direct;
  const own = room.currentState.getStateEvents(EventType.RoomMember, room.myUserId);
  return own?.getContent().membership === 'invite' ? own.getSender() : undefined;
}

/** Joins an invite; a direct invite is marked in `m.direct` (a failed marker write does not fail the join). */
export async function acceptInvite(client: MatrixClient, room: Room): Promise<string> {
  const directInviter = room.getDMInviter();
  await client.joinRoom(room.roomId);
  if (directInviter) {
    await setDMRoom(client, room.roomId, directInviter).catch((error: unknown) => {
      console.warn('[PageIM] Failed to mark the accepted invite as a direct chat:', error);
    });
  }
  return room.roomId;
}

/** Leaves an invite; with `blockUserId`, that user is added to the ignored users (once). */
export async function declineInvite(client: MatrixClient, roomId: string, blockUserId?: string): Promise<void> {
  await client.leave(roomId);
  if (!blockUserId) return;
  const ignored = client.getIgnoredUsers();
  if (!ignored.includes(blockUserId)) await client.setIgnoredUsers([...ignored, blockUserId]);
}
