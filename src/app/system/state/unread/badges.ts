import { NotificationCountType, type MatrixClient } from 'matrix-js-sdk';
import type { UnreadCounts } from './unreadInfo';

/** A row's badge: the store's entry when there is one, else the room's server counts; nothing on the selected row. */
export function rowBadgeCounts(entry: UnreadCounts | undefined, serverCounts: UnreadCounts | undefined, selected: boolean): UnreadCounts {
  if (selected) return { highlight: 0, total: 0 };
  return {
    total: entry?.total ?? serverCounts?.total ?? 0,
    highlight: entry?.highlight ?? serverCounts?.highlight ?? 0,
  };
}

/** A rail badge: over the given rooms, the entry's total when there is one, else the room's server total. */
export function sumUnreadTotals(roomIds: Iterable<string>, entryOf: (roomId: string) => UnreadCounts | undefined, serverTotalOf: (roomId: string) => number | undefined): number {
  let sum = 0;
  for (const roomId of roomIds) sum += entryOf(roomId)?.total ?? serverTotalOf(roomId) ?? 0;
  return sum;
}

export function serverTotalOf(client: MatrixClient): (roomId: string) => number | undefined {
  return (roomId) => client.getRoom(roomId)?.getUnreadNotificationCount(NotificationCountType.Total);
}
