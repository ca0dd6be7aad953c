// Paging the live timeline backwards.
import type { MatrixClient, Room } from 'matrix-js-sdk';

/** Events per history page when the timeline loads older messages. */
export const HISTORY_PAGE_SIZE = 100;
/** Pages a jump to an older event may fetch (at most 1,200 events). */
export const MAX_JUMP_PAGES = 12;

/**
 * One backward page of the room's live timeline. Resolves to whether more
 * history exists; a failure is logged and reads as "no more for now".
 */
export async function loadRoomHistory(client: MatrixClient, room: Room, limit = 50): Promise<boolean> {
  try {
    return await client.paginateEventTimeline(room.getLiveTimeline(), { backwards: true, limit });
  } catch (err) {
    console.warn('[useRoomMessages] Failed to load history:', err);
    return false;
  }
}

/**
 * Pages backwards until the room holds `eventId`, at most `MAX_JUMP_PAGES`
 * times; stops early when there is no more history. True when the room
 * holds the event afterwards.
 */
export async function paginateUntilEvent(
  client: MatrixClient,
  room: Room,
  eventId: string,
  isCancelled: () => boolean = () => false,
): Promise<boolean> {
  for (let page = 0; page < MAX_JUMP_PAGES && !room.findEventById(eventId); page++) {
    const more = await loadRoomHistory(client, room, HISTORY_PAGE_SIZE);
    if (!more || isCancelled()) break;
  }
  return room.findEventById(eventId) !== undefined;
}
