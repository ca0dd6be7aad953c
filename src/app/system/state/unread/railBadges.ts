import { useSyncExternalStore } from 'react';
import { ClientEvent, RoomEvent, type MatrixClient, type Room } from 'matrix-js-sdk';
import { roomListModel, type RoomListModel } from '../rooms/roomListModel';
import { serverTotalOf, sumUnreadTotals } from './badges';
import { unreadStore, type UnreadStore } from './unreadStore';

export interface RailBadgeTotals {
  /** Sum over all direct chats (archived ones included). */
  chats: number;
  /** Sum over all groups (archived ones included). */
  groups: number;
}

type Listener = () => void;

/**
 * The rail's unread sums. Recomputed at most once per task after the room
 * lists, the unread store or any room's server counts change.
 */
export class RailBadges {
  private totals: RailBadgeTotals = { chats: 0, groups: 0 };
  private readonly listeners = new Set<Listener>();
  private scheduled = false;

  getSnapshot = (): RailBadgeTotals => this.totals;

  subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  bind(client: MatrixClient, lists: RoomListModel = roomListModel, store: UnreadStore = unreadStore): () => void {
    const recompute = (): void => {
      this.scheduled = false;
      const snapshot = lists.getSnapshot();
      const entryOf = (roomId: string) => store.get(roomId);
      const serverTotal = serverTotalOf(client);
      const next = {
        chats: sumUnreadTotals(snapshot.directIds, entryOf, serverTotal),
        groups: sumUnreadTotals(snapshot.groupIds, entryOf, serverTotal),
      };
      if (next.chats === this.totals.chats && next.groups === this.totals.groups) return;
      this.totals = next;
      this.listeners.forEach((l) => l());
    };
    const schedule = (): void => {
      if (this.scheduled) return;
      this.scheduled = true;
      queueMicrotask(recompute);
    };

    const watched = new Map<Room, () => void>();
    const watch = (room: Room): void => {
      if (watched.has(room)) return;
      room.on(RoomEvent.UnreadNotifications, schedule);
      watched.set(room, () => room.removeListener(RoomEvent.UnreadNotifications, schedule));
    };
    client.getRooms().forEach(watch);
    client.on(ClientEvent.Room, watch);
    const unsubscribeLists = lists.subscribe(schedule);
    const unsubscribeStore = store.subscribe(schedule);
    recompute();

    return () => {
      client.removeListener(ClientEvent.Room, watch);
      unsubscribeLists();
      unsubscribeStore();
      watched.forEach((unwatch) => unwatch());
    };
  }
}

/** The page's rail badges. */
export const railBadges = new RailBadges();

export function useRailBadges(badges: RailBadges = railBadges): RailBadgeTotals {
  return useSyncExternalStore(badges.subscribe, badges.getSnapshot);
}
