import { useSyncExternalStore } from 'react';
import {
  ClientEvent,
  RoomEvent,
  RoomStateEvent,
  type IRoomTimelineData,
  type MatrixClient,
  type MatrixEvent,
  type Room,
  type RoomState,
} from 'matrix-js-sdk';
import { DMRoomMap } from '../../matrix/direct/dmRoomMap';
import { classifyRoom, compareByActivity, lastActiveOf, type ActivityKey, type RoomListKind } from './classification';

// The classified, activity-ordered room lists behind the chat list and the
// group list. Built once when the client binds, then kept up to date one room
// at a time: a new message re-positions only its room (binary search), so the
// lists stay cheap with thousands of rooms.

export interface RoomListSnapshot {
  /** Bumps on every change, including a room name change (search results may differ). */
  readonly version: number;
  /** Joined direct chats, newest activity first. */
  readonly directIds: readonly string[];
  /** Joined group rooms, newest activity first. */
  readonly groupIds: readonly string[];
  /** Every invite, in the order the client learned of the rooms. */
  readonly inviteIds: readonly string[];
  /** The subset of `inviteIds` that are direct invites. */
  readonly directInviteIds: ReadonlySet<string>;
}

interface Entry extends ActivityKey {
  roomId: string;
  kind: RoomListKind | null;
}

type Listener = () => void;

const EMPTY: RoomListSnapshot = Object.freeze({ version: 0, directIds: [], groupIds: [], inviteIds: [], directInviteIds: new Set<string>() });

/** An id list kept sorted by a key, with positions found by binary search. */
class SortedIds {
  ids: string[] = [];
  constructor(private readonly compare: (a: ActivityKey, b: ActivityKey) => number) {}

  private position(key: ActivityKey, keyOf: (id: string) => ActivityKey): number {
    let lo = 0;
    let hi = this.ids.length;
    while (lo < hi) {
      const mid = (lo + hi) >>> 1;
      if (this.compare(keyOf(this.ids[mid]), key) < 0) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }

  insert(id: string, key: ActivityKey, keyOf: (id: string) => ActivityKey): void {
    this.ids.splice(this.position(key, keyOf), 0, id);
  }

  /** Removes `id`, which was inserted under `key` (keys are unique: `order` breaks ties). */
  remove(id: string, key: ActivityKey, keyOf: (id: string) => ActivityKey): void {
    const at = this.position(key, keyOf);
    if (this.ids[at] === id) this.ids.splice(at, 1);
    else {
      const index = this.ids.indexOf(id); // keys changed under us; still remove it
      if (index >= 0) this.ids.splice(index, 1);
    }
  }
}

const byArrival = (a: ActivityKey, b: ActivityKey) => a.order - b.order;

export class RoomListModel {
  private readonly entries = new Map<string, Entry>();
  private readonly direct = new SortedIds(compareByActivity);
  private readonly groups = new SortedIds(compareByActivity);
  private readonly invites = new SortedIds(byArrival);
  private nextOrder = 0;
  private client: MatrixClient | undefined;
  private snapshot: RoomListSnapshot = EMPTY;
  private readonly listeners = new Set<Listener>();
  private readonly dirtyRooms = new Set<string>();
  private dirtyLists = new Set<RoomListKind>();
  private namesChanged = false;
  private flushScheduled = false;
  /** Keys as last positioned; a room is removed with these before it moves. */
  private readonly placed = new Map<string, ActivityKey & { kind: RoomListKind | null }>();

  getSnapshot = (): RoomListSnapshot => this.snapshot;

  subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  kindOf(roomId: string): RoomListKind | null {
    return this.entries.get(roomId)?.kind ?? null;
  }

  bind(client: MatrixClient): () => void {
    this.client = client;
    this.rebuild();

    const touch = (room: Room | undefined): void => {
      if (room) this.touch(room.roomId);
    };
    const onTimeline = (_e: MatrixEvent, room: Room | undefined, _toStart?: boolean, _removed?: boolean, data?: IRoomTimelineData): void => {
      if (room && (!data?.timeline || data.timeline === room.getLiveTimeline())) this.touch(room.roomId);
    };
    const onTimelineReset = (room: Room | undefined): void => touch(room);
    // Member and name state decide the direct-chat test.
    const onStateEvent = (_event: MatrixEvent, state: RoomState): void => this.touch(state.roomId);
    const onName = (room: Room): void => {
      this.namesChanged = true;
      this.touch(room.roomId);
    };
    const onDeleteRoom = (roomId: string): void => this.touch(roomId);
    const onAccountData = (event: MatrixEvent): void => {
      if (event.getType() === 'm.direct') this.touchAll();
    };

    client.on(ClientEvent.Room, touch);
    client.on(ClientEvent.DeleteRoom, onDeleteRoom);
    client.on(RoomEvent.MyMembership, touch);
    client.on(RoomEvent.Timeline, onTimeline);
    client.on(RoomEvent.TimelineReset, onTimelineReset);
    client.on(RoomEvent.Name, onName);
    client.on(RoomStateEvent.Events, onStateEvent);
    client.on(ClientEvent.AccountData, onAccountData);
    const unsubscribeMap = DMRoomMap.subscribe(() => this.touchAll());

    return () => {
      client.removeListener(ClientEvent.Room, touch);
      client.removeListener(ClientEvent.DeleteRoom, onDeleteRoom);
      client.removeListener(RoomEvent.MyMembership, touch);
      client.removeListener(RoomEvent.Timeline, onTimeline);
      client.removeListener(RoomEvent.TimelineReset, onTimelineReset);
      client.removeListener(RoomEvent.Name, onName);
      client.removeListener(RoomStateEvent.Events, onStateEvent);
      client.removeListener(ClientEvent.AccountData, onAccountData);
      unsubscribeMap();
      if (this.client === client) this.client = undefined;
    };
  }

  /** Applies pending room updates now instead of at the end of the current task. */
  flush(): void {
    this.flushScheduled = false;
    if (!this.client || (this.dirtyRooms.size === 0 && !this.namesChanged)) return;
    const map = DMRoomMap.sharedOrUndefined();
    for (const roomId of this.dirtyRooms) this.update(roomId, map);
    this.dirtyRooms.clear();
    if (this.dirtyLists.size > 0 || this.namesChanged) this.publish();
  }

  private touch(roomId: string): void {
    this.dirtyRooms.add(roomId);
    if (!this.flushScheduled) {
      this.flushScheduled = true;
      queueMicrotask(() => this.flush());
    }
  }

  private touchAll(): void {
    if (!this.client) return;
    for (const room of this.client.getRooms()) this.touch(room.roomId);
  }

  private rebuild(): void {
    const client = this.client!;
    this.entries.clear();
    this.placed.clear();
    this.direct.ids = [];
    this.groups.ids = [];
    this.invites.ids = [];
    this.nextOrder = 0;
    const map = DMRoomMap.sharedOrUndefined();
    const all: Entry[] = client.getRooms().map((room) => ({
      roomId: room.roomId,
      kind: classifyRoom(room, map),
      lastActive: lastActiveOf(room),
      order: this.nextOrder++,
    }));
    for (const entry of all) this.entries.set(entry.roomId, entry);
    const sorted = [...all].sort(compareByActivity);
    for (const entry of sorted) {
      if (entry.kind === 'direct') this.direct.ids.push(entry.roomId);
      else if (entry.kind === 'group') this.groups.ids.push(entry.roomId);
    }
    for (const entry of all) if (entry.kind === 'direct-invite' || entry.kind === 'group-invite') this.invites.ids.push(entry.roomId);
    for (const entry of all) this.placed.set(entry.roomId, { lastActive: entry.lastActive, order: entry.order, kind: entry.kind });
    this.dirtyLists = new Set(['direct', 'group', 'direct-invite']);
    this.publish();
  }

  private listFor(kind: RoomListKind): SortedIds {
    if (kind === 'direct') return this.direct;
    if (kind === 'group') return this.groups;
    return this.invites;
  }

  private keyOf = (roomId: string): ActivityKey => this.placed.get(roomId)!;

  private update(roomId: string, map: DMRoomMap | undefined): void {
    const room = this.client!.getRoom(roomId);
    const previous = this.placed.get(roomId);
    if (!room) {
      if (previous) {
        if (previous.kind) this.listFor(previous.kind).remove(roomId, previous, this.keyOf);
        if (previous.kind) this.dirtyLists.add(previous.kind);
        this.placed.delete(roomId);
        this.entries.delete(roomId);
      }
      return;
    }
    let entry = this.entries.get(roomId);
    if (!entry) {
      entry = { roomId, kind: null, lastActive: 0, order: this.nextOrder++ };
      this.entries.set(roomId, entry);
    }
    entry.kind = classifyRoom(room, map);
    entry.lastActive = lastActiveOf(room);
    if (previous && previous.kind === entry.kind && previous.lastActive === entry.lastActive) return;

    if (previous?.kind) {
      this.listFor(previous.kind).remove(roomId, previous, this.keyOf);
      this.dirtyLists.add(previous.kind);
    }
    const placed = { lastActive: entry.lastActive, order: entry.order, kind: entry.kind };
    this.placed.set(roomId, placed);
    if (entry.kind) {
      this.listFor(entry.kind).insert(roomId, placed, this.keyOf);
      this.dirtyLists.add(entry.kind);
    }
  }

  private publish(): void {
    const prev = this.snapshot;
    const invitesChanged = this.dirtyLists.has('direct-invite') || this.dirtyLists.has('group-invite');
    this.snapshot = {
      version: prev.version + 1,
      directIds: this.dirtyLists.has('direct') ? Object.freeze([...this.direct.ids]) : prev.directIds,
      groupIds: this.dirtyLists.has('group') ? Object.freeze([...this.groups.ids]) : prev.groupIds,
      inviteIds: invitesChanged ? Object.freeze([...this.invites.ids]) : prev.inviteIds,
      directInviteIds: invitesChanged
        ? new Set(this.invites.ids.filter((id) => this.entries.get(id)?.kind === 'direct-invite'))
        : prev.directInviteIds,
    };
    this.dirtyLists.clear();
    this.namesChanged = false;
    this.listeners.forEach((l) => l());
  }
}

/** The page's room lists. */
export const roomListModel = new RoomListModel();

export function useRoomListSnapshot(model: RoomListModel = roomListModel): RoomListSnapshot {
  return useSyncExternalStore(model.subscribe, model.getSnapshot);
}
