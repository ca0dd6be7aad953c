import { Direction, EventType, MatrixEvent, RoomEvent, type IRoomEvent, type MatrixClient, type Room } from 'matrix-js-sdk';
import { TombstoneSet, type KeyValueStorage } from './tombstones';

// The product homeserver strips `redacts` from m.room.redaction events and
// re-sends old payloads of encrypted events on incremental syncs, which brings
// deleted messages back. We remember what was deleted and delete it again.

const RECONCILE_LIMIT = 30;

let tombstones: TombstoneSet | undefined;

/** True when `eventId` is known to be redacted (the timeline hides such events while drawing). */
export function isEventTombstoned(eventId: string | undefined): boolean {
  return !!eventId && !!tombstones?.has(eventId);
}

function defaultStorage(): KeyValueStorage | undefined {
  try {
    return typeof localStorage !== 'undefined' ? localStorage : undefined;
  } catch {
    return undefined;
  }
}

/**
 * The id a `redactEvent` call targets: `(roomId, eventId, txnId?, opts?)` or
 * `(roomId, threadId | null, eventId, txnId?, opts?)`.
 */
export function redactionTargetId(threadIdOrEventId: unknown, eventIdOrTxnId: unknown): unknown {
  if (threadIdOrEventId == null) return eventIdOrTxnId;
  if (typeof eventIdOrTxnId === 'string' && eventIdOrTxnId.startsWith('$')) return eventIdOrTxnId;
  return threadIdOrEventId;
}

/** Raw events of a /messages answer that the server emptied: neither state nor redactions, with no content. */
export function emptiedEventIds(chunk: Partial<IRoomEvent>[]): string[] {
  return chunk
    .filter(
      (ev) =>
        typeof ev.event_id === 'string' &&
        (ev as { state_key?: unknown }).state_key === undefined &&
        ev.type !== EventType.RoomRedaction &&
        Object.keys(ev.content ?? {}).length === 0,
    )
    .map((ev) => ev.event_id as string);
}

/** A stand-in redaction for deleting an event again locally (the original redaction is long gone). */
function localRedactionFor(event: MatrixEvent, room: Room): MatrixEvent {
  const id = event.getId()!;
  return new MatrixEvent({
    type: EventType.RoomRedaction,
    room_id: room.roomId,
    sender: event.getSender(),
    redacts: id,
    content: { redacts: id },
    origin_server_ts: event.getTs(),
  });
}

function redactLocally(event: MatrixEvent, redaction: MatrixEvent, room: Room): void {
  event.makeRedacted(redaction, room);
  room.emit(RoomEvent.Redaction, redaction, room);
}

export interface RedactionRecoveryOptions {
  storage?: KeyValueStorage;
}

export function installRedactionRecovery(client: MatrixClient, options: RedactionRecoveryOptions = {}): () => void {
  const known = new TombstoneSet(options.storage ?? defaultStorage());
  tombstones = known;
  const reconciling = new Set<string>();

  const originalRedact = client.redactEvent;
  client.redactEvent = function (this: MatrixClient, ...args: unknown[]) {
    const target = redactionTargetId(args[1], args[2]);
    if (typeof target === 'string' && target.startsWith('$')) known.add(target);
    return (originalRedact as (...a: unknown[]) => ReturnType<MatrixClient['redactEvent']>).apply(client, args);
  } as MatrixClient['redactEvent'];

  const reconcile = async (room: Room, redaction: MatrixEvent): Promise<void> => {
    if (reconciling.has(room.roomId)) return;
    reconciling.add(room.roomId);
    try {
      const answer = await client.createMessagesRequest(room.roomId, null, RECONCILE_LIMIT, Direction.Backward);
      const emptied = emptiedEventIds(answer.chunk ?? []);
      known.addAll(emptied);
      for (const id of emptied) {
        const local = room.findEventById(id);
        if (local && !local.isRedacted()) redactLocally(local, redaction, room);
      }
    } catch (error) {
      console.warn(`[RedactionRecovery] Could not reconcile redactions in ${room.roomId}:`, error);
    } finally {
      reconciling.delete(room.roomId);
    }
  };

  const onTimeline = (event: MatrixEvent, room: Room | undefined, toStartOfTimeline: boolean | undefined, removed: boolean): void => {
    if (!room || removed) return;
    const id = event.getId();
    if (id && known.has(id) && !event.isRedacted() && !event.isRedaction()) {
      redactLocally(event, localRedactionFor(event, room), room);
      return;
    }
    if (toStartOfTimeline || !event.isRedaction()) return;
    const redacts = (event.event as { redacts?: unknown }).redacts ?? event.getContent().redacts;
    if (typeof redacts === 'string' && redacts !== '') {
      known.add(redacts); // the library applies the redaction itself
    } else {
      void reconcile(room, event);
    }
  };

  client.on(RoomEvent.Timeline, onTimeline);
  return () => {
    client.removeListener(RoomEvent.Timeline, onTimeline);
    client.redactEvent = originalRedact;
    if (tombstones === known) tombstones = undefined;
  };
}
