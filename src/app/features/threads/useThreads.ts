// The threads of a room as the client library knows them, as `ThreadInfo`
// records, and the summary a thread root shows in the main timeline.
import { useCallback, useEffect, useMemo, useState, useSyncExternalStore } from 'react';
import { NotificationCountType, RoomEvent, ThreadEvent, type MatrixEvent, type Room, type Thread } from 'matrix-js-sdk';
import { useRoomSignal } from '../../entities/room';
import { filterThreads, lastActivityTs, parseBundledThreadSummary, sortThreads, type ThreadFilter, type ThreadInfo, type ThreadSort } from './rules';

/** Notices that change a room's threads or their unread state. */
const THREAD_EVENTS = [ThreadEvent.New, ThreadEvent.Update, ThreadEvent.NewReply, ThreadEvent.Delete, RoomEvent.UnreadNotifications] as const;

export function threadHasUnread(room: Room, threadId: string): boolean {
  return room.getThreadUnreadNotificationCount(threadId, NotificationCountType.Total) > 0;
}

export function threadInfo(room: Room, thread: Thread, myUserId: string): ThreadInfo {
  const rootEvent = thread.rootEvent ?? room.findEventById(thread.id);
  const last = thread.replyToEvent ?? undefined;
  const latestReply = last && last.getId() !== thread.id ? last : undefined;
  const participants = new Set<string>();
  for (const event of thread.events) {
    const sender = event.getSender();
    if (sender) participants.add(sender);
  }
  // The server knows about replies of the user's that are not loaded here.
  if (thread.hasCurrentUserParticipated) participants.add(myUserId);
  return {
    rootEventId: thread.id,
    roomId: room.roomId,
    rootEvent,
    latestReply,
    replyCount: thread.length,
    participants: [...participants],
    hasUnread: threadHasUnread(room, thread.id),
    lastActivityTs: lastActivityTs(latestReply, rootEvent),
  };
}

export interface RoomThreadsModel {
  threads: ThreadInfo[];
  loading: boolean;
  error: boolean;
  refresh: () => void;
}

/** Asks the server for the room's thread list once per room (later threads arrive by sync). */
const listed = new WeakMap<Room, Promise<void>>();

function listThreads(room: Room): Promise<void> {
  let pending = listed.get(room);
  if (!pending) {
    pending = (async () => {
      await room.createThreadsTimelineSets();
      await room.fetchRoomThreads();
    })();
    pending.catch(() => listed.delete(room));
    listed.set(room, pending);
  }
  return pending;
}

/** `useRoomThreads`: the room's threads through a filter, rebuilt when a thread changes. */
export function useRoomThreads(room: Room, filter: ThreadFilter, myUserId: string): RoomThreadsModel {
  const version = useRoomSignal(room, THREAD_EVENTS);
  const [attempt, setAttempt] = useState(0);
  const [state, setState] = useState<{ loading: boolean; error: boolean }>({ loading: true, error: false });

  useEffect(() => {
    let live = true;
    setState({ loading: true, error: false });
    listThreads(room).then(
      () => live && setState({ loading: false, error: false }),
      (error: unknown) => {
        console.warn('[Threads] Failed to load threads:', error);
        if (live) setState({ loading: false, error: true });
      },
    );
    return () => {
      live = false;
    };
  }, [room, attempt]);

  const threads = useMemo(
    () => filterThreads(room.getThreads().map((th) => threadInfo(room, th, myUserId)), filter, myUserId),
    // The version moves whenever the library changes a thread in place.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [room, filter, myUserId, version, state.loading],
  );
  const refresh = useCallback(() => setAttempt((a) => a + 1), []);
  return { threads, loading: state.loading, error: state.error, refresh };
}

/** `useSortedThreads`. */
export function useSortedThreads(threads: readonly ThreadInfo[], sort: ThreadSort): ThreadInfo[] {
  return useMemo(() => sortThreads(threads, sort), [threads, sort]);
}

export interface ThreadSummaryView {
  replyCount: number;
  latestReply?: MatrixEvent;
  /** Sender of the latest reply when only the server's summary knows it. */
  latestSender?: string;
  hasUnread: boolean;
}

/**
 * What a root's bubble shows under it: the library's thread when it has
 * one, else the summary the server bundled with the root; null for a
 * message without replies in a thread.
 */
export function threadSummaryOf(room: Room, root: MatrixEvent): ThreadSummaryView | null {
  const id = root.getId();
  if (!id) return null;
  const thread = room.getThread(id);
  if (thread && thread.length > 0) {
    const last = thread.replyToEvent ?? undefined;
    return { replyCount: thread.length, latestReply: last && last.getId() !== id ? last : undefined, hasUnread: threadHasUnread(room, id) };
  }
  const bundled = parseBundledThreadSummary(root.getUnsigned());
  return bundled ? { replyCount: bundled.count, latestSender: bundled.latestSender, hasUnread: threadHasUnread(room, id) } : null;
}

/**
 * One listener set per room for every summary drawn in it (a timeline draws
 * dozens, and the room's emitter warns beyond ten listeners per event).
 */
interface ThreadSignal {
  version: number;
  subscribers: Set<() => void>;
  detach?: () => void;
}

const signals = new WeakMap<Room, ThreadSignal>();

function signalOf(room: Room): ThreadSignal {
  let signal = signals.get(room);
  if (!signal) signals.set(room, (signal = { version: 0, subscribers: new Set() }));
  return signal;
}

function subscribeThreads(room: Room, onChange: () => void): () => void {
  const signal = signalOf(room);
  if (signal.subscribers.size === 0) {
    const bump = () => {
      signal.version += 1;
      for (const notify of [...signal.subscribers]) notify();
    };
    for (const name of THREAD_EVENTS) room.on(name as never, bump as never);
    signal.detach = () => {
      for (const name of THREAD_EVENTS) room.removeListener(name as never, bump as never);
    };
  }
  signal.subscribers.add(onChange);
  return () => {
    signal.subscribers.delete(onChange);
    if (signal.subscribers.size === 0) {
      signal.detach?.();
      signal.detach = undefined;
    }
  };
}

/** The summary of one root, kept current as its thread changes. */
export function useThreadSummary(room: Room, root: MatrixEvent): ThreadSummaryView | null {
  const subscribe = useCallback((onChange: () => void) => subscribeThreads(room, onChange), [room]);
  const version = useSyncExternalStore(subscribe, () => signalOf(room).version);
  // eslint-disable-next-line react-hooks/exhaustive-deps
  return useMemo(() => threadSummaryOf(room, root), [room, root, version]);
}
