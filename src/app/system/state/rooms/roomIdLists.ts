import { useSyncExternalStore } from 'react';
import { ClientEvent, KnownMembership, RoomEvent, type MatrixClient, type Room } from 'matrix-js-sdk';

export interface RoomIdListsSnapshot {
  /** Rooms with own membership "join", in order of arrival. */
  readonly joined: readonly string[];
  /** Rooms with own membership "invite", in order of arrival. */
  readonly invited: readonly string[];
}

type Listener = () => void;

/** An ordered id list with O(1) membership checks. */
class OrderedIds {
  private ids: string[] = [];
  private readonly present = new Set<string>();
  private snapshot: readonly string[] = [];
  private dirty = false;

  has(id: string): boolean {
    return this.present.has(id);
  }
  append(id: string): boolean {
    if (this.present.has(id)) return false;
    this.present.add(id);
    this.ids.push(id);
    this.dirty = true;
    return true;
  }
  remove(id: string): boolean {
    if (!this.present.delete(id)) return false;
    this.ids.splice(this.ids.indexOf(id), 1);
    this.dirty = true;
    return true;
  }
  moveToEnd(id: string): boolean {
    if (this.present.has(id) && this.ids[this.ids.length - 1] === id) return false;
    this.remove(id);
    return this.append(id);
  }
  replaceAll(ids: string[]): void {
    this.ids = [];
    this.present.clear();
    ids.forEach((id) => this.append(id));
    this.dirty = true;
  }
  read(): readonly string[] {
    if (this.dirty) {
      this.snapshot = Object.freeze([...this.ids]);
      this.dirty = false;
    }
    return this.snapshot;
  }
}

/** The shared lists of joined and invited room ids that other parts of the messenger observe. */
export class RoomIdLists {
  private readonly joined = new OrderedIds();
  private readonly invited = new OrderedIds();
  private readonly listeners = new Set<Listener>();
  private snapshot: RoomIdListsSnapshot = { joined: [], invited: [] };

  getSnapshot = (): RoomIdListsSnapshot => this.snapshot;

  subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  bind(client: MatrixClient): () => void {
    const rooms = client.getRooms();
    this.joined.replaceAll(rooms.filter((r) => r.getMyMembership() === KnownMembership.Join).map((r) => r.roomId));
    this.invited.replaceAll(rooms.filter((r) => r.getMyMembership() === KnownMembership.Invite).map((r) => r.roomId));
    this.publish();

    const onRoom = (room: Room): void => {
      const membership = room.getMyMembership();
      const changed =
        (membership === KnownMembership.Join && this.joined.append(room.roomId)) ||
        (membership === KnownMembership.Invite && this.invited.append(room.roomId));
      if (changed) this.publish();
    };
    const onMyMembership = (room: Room, membership: string): void => {
      const id = room.roomId;
      const a = membership === KnownMembership.Join ? this.joined.moveToEnd(id) : this.joined.remove(id);
      const b = membership === KnownMembership.Invite ? this.invited.moveToEnd(id) : this.invited.remove(id);
      if (a || b) this.publish();
    };
    const onDeleteRoom = (roomId: string): void => {
      const a = this.joined.remove(roomId);
      const b = this.invited.remove(roomId);
      if (a || b) this.publish();
    };

    client.on(ClientEvent.Room, onRoom);
    client.on(RoomEvent.MyMembership, onMyMembership);
    client.on(ClientEvent.DeleteRoom, onDeleteRoom);
    return () => {
      client.removeListener(ClientEvent.Room, onRoom);
      client.removeListener(RoomEvent.MyMembership, onMyMembership);
      client.removeListener(ClientEvent.DeleteRoom, onDeleteRoom);
    };
  }

  private publish(): void {
    this.snapshot = { joined: this.joined.read(), invited: this.invited.read() };
    this.listeners.forEach((l) => l());
  }
}

/** The page's shared room id lists. */
export const roomIdLists = new RoomIdLists();

export function useRoomIdLists(lists: RoomIdLists = roomIdLists): RoomIdListsSnapshot {
  return useSyncExternalStore(lists.subscribe, lists.getSnapshot);
}
