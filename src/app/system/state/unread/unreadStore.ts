import { useCallback, useSyncExternalStore } from 'react';
import { unreadCountsEqual, type UnreadCounts, type UnreadInfo } from './unreadInfo';

type Listener = () => void;

/**
 * Room id → unread counts. A missing entry means the room's own server counts
 * apply. Rows subscribe to their own room only, so a change repaints one row.
 */
export class UnreadStore {
  private entries = new Map<string, UnreadCounts>();
  private readonly roomListeners = new Map<string, Set<Listener>>();
  private readonly listeners = new Set<Listener>();
  private version = 0;

  get(roomId: string): UnreadCounts | undefined {
    return this.entries.get(roomId);
  }

  has(roomId: string): boolean {
    return this.entries.has(roomId);
  }

  get size(): number {
    return this.entries.size;
  }

  /** Bumps on every change; lets whole-store readers (badge sums) cache their result. */
  getVersion(): number {
    return this.version;
  }

  roomIds(): IterableIterator<string> {
    return this.entries.keys();
  }

  /** Replaces everything; only rooms whose entry actually changed are told. */
  reset(list: readonly UnreadInfo[]): void {
    const next = new Map<string, UnreadCounts>();
    const changed: string[] = [];
    for (const info of list) {
      const previous = this.entries.get(info.roomId);
      const counts = { highlight: info.highlight, total: info.total };
      // Unchanged entries keep their object, so readers comparing by identity see no change.
      if (previous && unreadCountsEqual(previous, counts)) next.set(info.roomId, previous);
      else {
        next.set(info.roomId, counts);
        changed.push(info.roomId);
      }
    }
    for (const roomId of this.entries.keys()) if (!next.has(roomId)) changed.push(roomId);
    this.entries = next;
    if (changed.length > 0) this.changed(changed);
  }

  /** Stores one room's entry unless it equals the current one. */
  put(info: UnreadInfo): void {
    const counts = { highlight: info.highlight, total: info.total };
    if (unreadCountsEqual(this.entries.get(info.roomId), counts)) return;
    this.entries.set(info.roomId, counts);
    this.changed([info.roomId]);
  }

  delete(roomId: string): void {
    if (!this.entries.delete(roomId)) return;
    this.changed([roomId]);
  }

  subscribeRoom(roomId: string, listener: Listener): () => void {
    let set = this.roomListeners.get(roomId);
    if (!set) this.roomListeners.set(roomId, (set = new Set()));
    set.add(listener);
    return () => {
      set.delete(listener);
      if (set.size === 0) this.roomListeners.delete(roomId);
    };
  }

  subscribe(listener: Listener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private changed(roomIds: string[]): void {
    this.version += 1;
    for (const roomId of roomIds) this.roomListeners.get(roomId)?.forEach((l) => l());
    this.listeners.forEach((l) => l());
  }
}

/** The page's unread store. */
export const unreadStore = new UnreadStore();

/** One room's unread entry; re-renders only when that entry changes. */
export function useRoomUnread(roomId: string, store: UnreadStore = unreadStore): UnreadCounts | undefined {
  const subscribe = useCallback((listener: Listener) => store.subscribeRoom(roomId, listener), [store, roomId]);
  return useSyncExternalStore(subscribe, () => store.get(roomId));
}
