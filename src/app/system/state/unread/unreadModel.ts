import {
  ClientEvent,
  EventType,
  KnownMembership,
  NotificationCountType,
  RoomEvent,
  SyncState,
  type IRoomTimelineData,
  type MatrixClient,
  type MatrixEvent,
  type Room,
} from 'matrix-js-sdk';
import { getRoomNotificationType, RoomNotificationType, type PushRulesLike } from './notificationType';
import { buildUnreadList, getUnreadInfo, isNotifyingEvent } from './unreadInfo';
import { unreadStore, type UnreadStore } from './unreadStore';

export interface UnreadModelOptions {
  /** A room's notification type; read from the user's push rules by default. */
  notificationType?: (roomId: string) => RoomNotificationType;
}

/** The user's push rules as last synced (the account data), else the client's copy. */
export function pushRulesOf(client: MatrixClient): PushRulesLike | undefined {
  const content = client.getAccountData(EventType.PushRules)?.getContent();
  return (content as PushRulesLike | undefined) ?? (client.pushRules as PushRulesLike | undefined);
}

/** A sync state change after which the whole store is rebuilt. */
export function isUnreadResetTransition(state: SyncState | null, previous: SyncState | null | undefined): boolean {
  return (state === SyncState.Prepared && previous == null) || (state === SyncState.Syncing && previous !== SyncState.Syncing);
}

function hasReceiptFrom(event: MatrixEvent, userId: string): boolean {
  const content = event.getContent() as Record<string, Record<string, Record<string, unknown>>>;
  for (const byType of Object.values(content ?? {})) {
    for (const byUser of Object.values(byType ?? {})) {
      if (byUser && typeof byUser === 'object' && userId in byUser) return true;
    }
  }
  return false;
}

/**
 * Keeps `store` up to date from the client's events, one room at a time.
 * Returns the function that unbinds it.
 */
export function bindUnreadModel(client: MatrixClient, store: UnreadStore = unreadStore, options: UnreadModelOptions = {}): () => void {
  const typeOf = options.notificationType ?? ((roomId: string) => getRoomNotificationType(roomId, pushRulesOf(client)));
  const isMuted = (roomId: string) => typeOf(roomId) === RoomNotificationType.Mute;
  const watched = new Map<Room, () => void>();

  const resetAll = (): void => store.reset(buildUnreadList(client.getRooms(), client.getUserId(), isMuted));

  const onTimeline = (event: MatrixEvent, room: Room | undefined, toStart: boolean | undefined, removed: boolean, data?: IRoomTimelineData): void => {
    if (!room || toStart || removed) return;
    if (data?.timeline && data.timeline !== room.getLiveTimeline()) return;
    if (!isNotifyingEvent(event)) return;
    if (isMuted(room.roomId)) store.delete(room.roomId);
    else if (event.getSender() !== client.getUserId()) store.put(getUnreadInfo(room));
  };

  const onReceipt = (event: MatrixEvent, room: Room): void => {
    const userId = client.getUserId();
    if (userId && hasReceiptFrom(event, userId)) store.delete(room.roomId);
  };

  const onMyMembership = (room: Room, membership: string): void => {
    if (membership !== KnownMembership.Join) store.delete(room.roomId);
  };

  const onSync = (state: SyncState, previous: SyncState | null): void => {
    if (isUnreadResetTransition(state, previous)) resetAll();
  };

  const onAccountData = (event: MatrixEvent): void => {
    if (event.getType() === EventType.PushRules) resetAll();
  };

  // In encrypted rooms the counts only grow once a message is decrypted, after
  // its timeline event: an entry taken earlier must follow them.
  const watch = (room: Room): void => {
    if (watched.has(room)) return;
    const onCounts = (): void => {
      if (store.has(room.roomId) && !isMuted(room.roomId)) store.put(getUnreadInfo(room));
    };
    room.on(RoomEvent.UnreadNotifications, onCounts);
    watched.set(room, () => room.removeListener(RoomEvent.UnreadNotifications, onCounts));
  };
  const onRoom = (room: Room): void => watch(room);
  const onDeleteRoom = (roomId: string): void => {
    for (const [room, unwatch] of watched) {
      if (room.roomId !== roomId) continue;
      unwatch();
      watched.delete(room);
    }
    store.delete(roomId);
  };

  client.getRooms().forEach(watch);
  client.on(RoomEvent.Timeline, onTimeline);
  client.on(RoomEvent.Receipt, onReceipt);
  client.on(RoomEvent.MyMembership, onMyMembership);
  client.on(ClientEvent.Sync, onSync);
  client.on(ClientEvent.AccountData, onAccountData);
  client.on(ClientEvent.Room, onRoom);
  client.on(ClientEvent.DeleteRoom, onDeleteRoom);
  resetAll();

  return () => {
    client.removeListener(RoomEvent.Timeline, onTimeline);
    client.removeListener(RoomEvent.Receipt, onReceipt);
    client.removeListener(RoomEvent.MyMembership, onMyMembership);
    client.removeListener(ClientEvent.Sync, onSync);
    client.removeListener(ClientEvent.AccountData, onAccountData);
    client.removeListener(ClientEvent.Room, onRoom);
    client.removeListener(ClientEvent.DeleteRoom, onDeleteRoom);
    watched.forEach((unwatch) => unwatch());
    watched.clear();
  };
}

/** The user opened the room: its badge clears at once while the read receipt travels. */
export function markRoomSeen(room: Room, store: UnreadStore = unreadStore): void {
  store.delete(room.roomId);
  room.setUnreadNotificationCount(NotificationCountType.Highlight, 0);
  room.setUnreadNotificationCount(NotificationCountType.Total, 0);
}
