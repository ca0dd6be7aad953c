import { EventType, KnownMembership, NotificationCountType, RelationType, type MatrixEvent, type Room } from 'matrix-js-sdk';

export interface UnreadCounts {
  highlight: number;
  total: number;
}

export interface UnreadInfo extends UnreadCounts {
  roomId: string;
}

const NOTIFYING_TYPES: ReadonlySet<string> = new Set([EventType.RoomCreate, EventType.RoomMessage, EventType.RoomMessageEncrypted, EventType.Sticker]);

/** An event that makes a room unread: a message, sticker or creation; never an edit, a redacted event or a membership. */
export function isNotifyingEvent(event: MatrixEvent): boolean {
  if (!NOTIFYING_TYPES.has(event.getType())) return false;
  if (event.isRedacted()) return false;
  return !event.isRelation(RelationType.Replace);
}

export function unreadCountsEqual(a: UnreadCounts | undefined, b: UnreadCounts | undefined): boolean {
  return a === b || (!!a && !!b && a.highlight === b.highlight && a.total === b.total);
}

export function getUnreadInfo(room: Room): UnreadInfo {
  const highlight = room.getUnreadNotificationCount(NotificationCountType.Highlight) ?? 0;
  const total = room.getUnreadNotificationCount(NotificationCountType.Total) ?? 0;
  return { roomId: room.roomId, highlight, total: Math.max(total, highlight) };
}

/**
 * Whether the user has not read up to the newest notifying event: walking back
 * from the newest event, a notifying event comes before the event the user's
 * read receipt points to.
 */
export function hasUnreadByReadPosition(room: Room, userId: string | null | undefined): boolean {
  if (!userId) return false;
  const events = room.getLiveTimeline().getEvents();
  if (events.length === 0) return true;
  if (events[events.length - 1].getSender() === userId) return false;
  const readUpTo = room.getEventReadUpTo(userId);
  for (let i = events.length - 1; i >= 0; i--) {
    const event = events[i];
    if (readUpTo && event.getId() === readUpTo) return false;
    if (isNotifyingEvent(event)) return true;
  }
  return true;
}

/** The unread entries of every joined room that is not muted and has something unread. */
export function buildUnreadList(rooms: Iterable<Room>, userId: string | null | undefined, isMuted: (roomId: string) => boolean): UnreadInfo[] {
  const list: UnreadInfo[] = [];
  for (const room of rooms) {
    if (room.getMyMembership() !== KnownMembership.Join || isMuted(room.roomId)) continue;
    const info = getUnreadInfo(room);
    if (info.total > 0 || info.highlight > 0 || hasUnreadByReadPosition(room, userId)) list.push(info);
  }
  return list;
}
