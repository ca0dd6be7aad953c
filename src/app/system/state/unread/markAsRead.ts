import { EventStatus, ReceiptType, type MatrixClient, type MatrixEvent, type Room } from 'matrix-js-sdk';

/** An event the homeserver knows: it has a server id and is not a pending local echo. */
export function hasServerId(event: MatrixEvent): boolean {
  const id = event.getId();
  return !!id && id.startsWith('$') && (event.status === null || event.status === EventStatus.SENT);
}

/** "Mark as Read" reads up to the newest event the server knows; a pending echo cannot carry a receipt. */
export function markAsReadTarget(room: Room): MatrixEvent | undefined {
  const events = room.getLiveTimeline().getEvents();
  for (let i = events.length - 1; i >= 0; i--) {
    if (hasServerId(events[i])) return events[i];
  }
  return undefined;
}

/** Sends the receipt for `room`: public when the user shares read receipts, private otherwise. */
export async function markRoomAsRead(client: MatrixClient, room: Room, showReadReceipts: boolean): Promise<boolean> {
  const target = markAsReadTarget(room);
  if (!target) return false;
  await client.sendReadReceipt(target, showReadReceipts ? ReceiptType.Read : ReceiptType.ReadPrivate);
  return true;
}
