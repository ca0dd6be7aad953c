// Read receipts: which event the open room marks as read, with which
// receipt type, and who has read an own message.
import { ReceiptType, type MatrixEvent, type Room, type RoomMember } from 'matrix-js-sdk';
import { EVENT_MESSAGE, isConfirmedEventId } from './eventView';

/** A burst of live events gets one receipt this long after its last event. */
export const READ_RECEIPT_DELAY_MS = 1_000;

export type ReadReceiptKind = ReceiptType.Read | ReceiptType.ReadPrivate;

/** "m.read" when others may see receipts, "m.read.private" otherwise. */
export function getReadReceiptType(showReadReceipts: boolean): ReadReceiptKind {
  return showReadReceipts ? ReceiptType.Read : ReceiptType.ReadPrivate;
}

/**
 * The event a receipt should point at: the last event of the live timeline,
 * whatever its type and sender, so the room stays read after an own message.
 * A local echo the server has not confirmed yet cannot carry a receipt, so
 * the newest confirmed event before it is taken instead.
 */
export function getReadReceiptTarget(events: readonly MatrixEvent[]): MatrixEvent | undefined {
  for (let i = events.length - 1; i >= 0; i--) {
    if (isConfirmedEventId(events[i].getId())) return events[i];
  }
  return undefined;
}

export interface ReadReceiptInfo {
  member: RoomMember | null;
  userId: string;
  avatarUrl: string | null;
}

/**
 * Who read an own message: the first receipt on that very event from
 * someone other than the current user.
 */
export function getReadReceiptInfo(
  room: Room,
  event: MatrixEvent,
  myUserId: string,
  avatarUrlFor: (member: RoomMember) => string | null = () => null,
): ReadReceiptInfo | null {
  const receipt = room.getReceiptsForEvent(event).find((r) => r.userId !== myUserId);
  if (!receipt) return null;
  const member = room.getMember(receipt.userId);
  return { member, userId: receipt.userId, avatarUrl: member ? avatarUrlFor(member) : null };
}

/** The id of the last `m.room.message` row sent by the current user (polls do not count). */
export function findLastOwnMessageId(rows: readonly MatrixEvent[], myUserId: string): string | undefined {
  for (let i = rows.length - 1; i >= 0; i--) {
    const ev = rows[i];
    if (ev.getType() === EVENT_MESSAGE && ev.getSender() === myUserId) return ev.getId();
  }
  return undefined;
}
