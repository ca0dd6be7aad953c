// The events of one thread for the single-thread view: the root, the
// server's first page of its thread relations (so replies older than the
// local sync window show), and the library's live thread events (just-sent
// local echoes). Reloaded whenever an event of this thread arrives.
import { useCallback, useEffect, useRef, useState } from 'react';
import { Direction, MatrixEventEvent, RoomEvent, type MatrixClient, type MatrixEvent, type Room } from 'matrix-js-sdk';
import { THREAD_REL_TYPE, isEventOfThread, mergeThreadEvents } from './rules';

async function decrypted(client: MatrixClient, event: MatrixEvent): Promise<MatrixEvent> {
  try {
    await client.decryptEventIfNeeded(event);
  } catch {
    /* drawn as "Encrypted message" */
  }
  return event;
}

export async function loadThreadEvents(client: MatrixClient, room: Room, rootId: string): Promise<MatrixEvent[]> {
  const local = room.findEventById(rootId);
  let root = local ? await decrypted(client, local) : undefined;
  const fetched: MatrixEvent[] = [];
  try {
    const res = await client.relations(room.roomId, rootId, THREAD_REL_TYPE, null, { dir: Direction.Backward });
    for (const event of res.events) fetched.push(await decrypted(client, event));
    if (!root && res.originalEvent) root = await decrypted(client, res.originalEvent);
  } catch (error) {
    console.warn('[Threads] Thread relations fetch failed', error);
  }
  const live = room.getThread(rootId)?.events ?? [];
  return mergeThreadEvents(root, fetched, live);
}

export interface ThreadTimelineModel {
  events: MatrixEvent[];
  loading: boolean;
  /** Loads again (after a send). */
  reload: () => void;
  /** Moves when a drawn event changes in place (decrypted). */
  version: number;
}

export function useThreadTimeline(client: MatrixClient, room: Room, rootId: string): ThreadTimelineModel {
  const [events, setEvents] = useState<MatrixEvent[]>([]);
  const [loading, setLoading] = useState(true);
  const [version, setVersion] = useState(0);
  const run = useRef(0);
  const shownIds = useRef<ReadonlySet<string>>(new Set());
  shownIds.current = new Set(events.map((ev) => ev.getId() ?? ''));

  const reload = useCallback(() => {
    const mine = ++run.current;
    void loadThreadEvents(client, room, rootId).then((next) => {
      // A newer load wins; an older result is dropped.
      if (mine !== run.current) return;
      setEvents(next);
      setLoading(false);
    });
  }, [client, room, rootId]);

  useEffect(() => {
    setEvents([]);
    setLoading(true);
    reload();
    return () => {
      run.current += 1;
    };
  }, [reload]);

  useEffect(() => {
    const onTimeline = (event: MatrixEvent, eventRoom: Room | undefined) => {
      if (eventRoom?.roomId === room.roomId && isEventOfThread(event, rootId)) reload();
    };
    const onRedaction = (event: MatrixEvent, eventRoom: Room) => {
      const target = event.getAssociatedId();
      if (eventRoom.roomId === room.roomId && target && shownIds.current.has(target)) reload();
    };
    const onDecrypted = (event: MatrixEvent) => {
      if (event.getRoomId() === room.roomId && (event.getId() === rootId || isEventOfThread(event, rootId))) setVersion((v) => v + 1);
    };
    client.on(RoomEvent.Timeline, onTimeline);
    client.on(RoomEvent.Redaction, onRedaction);
    client.on(MatrixEventEvent.Decrypted, onDecrypted);
    return () => {
      client.removeListener(RoomEvent.Timeline, onTimeline);
      client.removeListener(RoomEvent.Redaction, onRedaction);
      client.removeListener(MatrixEventEvent.Decrypted, onDecrypted);
    };
  }, [client, room.roomId, rootId, reload]);

  return { events, loading, reload, version };
}
