import { useCallback, useRef, useSyncExternalStore } from 'react';
import { NotificationCountType, RoomEvent, type Room } from 'matrix-js-sdk';
import { rowBadgeCounts } from './badges';
import { unreadCountsEqual, type UnreadCounts } from './unreadInfo';
import { unreadStore, useRoomUnread, type UnreadStore } from './unreadStore';

function serverCounts(room: Room): UnreadCounts {
  return {
    highlight: room.getUnreadNotificationCount(NotificationCountType.Highlight) ?? 0,
    total: room.getUnreadNotificationCount(NotificationCountType.Total) ?? 0,
  };
}

/** The room's server notification counts, re-rendering when they change. */
export function useRoomServerCounts(room: Room | null | undefined): UnreadCounts | undefined {
  const last = useRef<UnreadCounts | undefined>(undefined);
  const subscribe = useCallback(
    (listener: () => void) => {
      if (!room) return () => {};
      room.on(RoomEvent.UnreadNotifications, listener);
      return () => void room.removeListener(RoomEvent.UnreadNotifications, listener);
    },
    [room],
  );
  const read = (): UnreadCounts | undefined => {
    const next = room ? serverCounts(room) : undefined;
    // Same counts, same object: the row does not re-render for nothing.
    if (!unreadCountsEqual(last.current, next)) last.current = next;
    return last.current;
  };
  return useSyncExternalStore(subscribe, read);
}

/** A chat-list row's badge counts: the unread entry, else the server counts; zero on the selected row. */
export function useRoomBadge(room: Room | null | undefined, selected: boolean, store: UnreadStore = unreadStore): UnreadCounts {
  const entry = useRoomUnread(room?.roomId ?? '', store);
  const server = useRoomServerCounts(room);
  return rowBadgeCounts(entry, server, selected);
}
