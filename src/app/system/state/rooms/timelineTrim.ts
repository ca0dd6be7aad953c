// Keeps the live timelines of rooms that are not open short, so that a client
// left running does not grow with every message it receives. A timeline can
// only be cut where the server can continue it: at an event that was the
// first of its room in a sync, whose position the sync's token marks (or, for
// the first events of a timeline, the timeline's own token). Cutting there
// and giving the timeline that token lets a later scroll back load what was
// cut from the server, without a gap.
import { ClientEvent, EventTimeline, RoomEvent, type IRoomTimelineData, type MatrixClient, type MatrixEvent, type Room, type SyncState } from 'matrix-js-sdk';

export interface TrimLimits {
  /** Events kept at least. */
  keep: number;
  /** A timeline is cut once it holds more than this. */
  above: number;
}

/** Rooms that are not open: the chat list needs only the newest events. */
export const IDLE_ROOM_LIMITS: TrimLimits = { keep: 12, above: 40 };
/** The open room, while its reader is at the newest messages: a few screens of history stay. */
export const OPEN_ROOM_LIMITS: TrimLimits = { keep: 120, above: 300 };

// -- where the reader of the open room is --------------------------------------

let reading: { roomId: string | null; atEnd: boolean } = { roomId: null, atEnd: true };

/** The open room's timeline tells whether its reader is at the newest messages. */
export function reportReadingPosition(roomId: string, atEnd: boolean): void {
  reading = { roomId, atEnd };
}

/** Whether the reader of `roomId` is at its newest messages (the room's history above the window may go). */
export function isReadingLatest(roomId: string): boolean {
  return reading.roomId === roomId && reading.atEnd;
}

export interface TrimPoint {
  /** How many of the oldest events go. */
  cut: number;
  /** The backward token of the event that becomes the first. */
  token: string;
}

/**
 * Where to cut a timeline of `eventIds` (oldest first): at the newest
 * boundary that keeps at least `keep` events, once there are more than
 * `above`. Null when the timeline is short enough or no boundary fits.
 */
export function findTrimPoint(eventIds: readonly (string | undefined)[], boundaries: ReadonlyMap<string, string>, limits: TrimLimits): TrimPoint | null {
  if (eventIds.length <= limits.above) return null;
  for (let i = eventIds.length - limits.keep; i > 0; i--) {
    const id = eventIds[i];
    const token = id ? boundaries.get(id) : undefined;
    if (token) return { cut: i, token };
  }
  return null;
}

const TRIM_DELAY_MS = 2000;

/**
 * Records the boundaries of every room's live timeline and cuts them a
 * moment after a sync: rooms other than `openRoomId()` to a few events, the
 * open one to a window while its reader is at the newest messages.
 * Returns the unbinder.
 */
export function bindTimelineTrimming(
  client: MatrixClient,
  openRoomId: () => string | null,
  {
    limits = IDLE_ROOM_LIMITS,
    openLimits = OPEN_ROOM_LIMITS,
    readingLatest = isReadingLatest,
    setTimer = setTimeout,
    clearTimer = clearTimeout,
  }: { limits?: TrimLimits; openLimits?: TrimLimits; readingLatest?: (roomId: string) => boolean; setTimer?: typeof setTimeout; clearTimer?: typeof clearTimeout } = {},
): () => void {
  const boundaries = new Map<string, Map<string, string>>();
  const seenThisSync = new Set<string>();
  /** The token of the last sync processed: the position the events of the next one follow. */
  let since: string | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;

  const onTimeline = (event: MatrixEvent, room: Room | undefined, toStart?: boolean, removed?: boolean, data?: IRoomTimelineData): void => {
    if (!room || toStart || removed || event.status !== null) return;
    const timeline = room.getLiveTimeline();
    if (data?.timeline && data.timeline !== timeline) return;
    if (seenThisSync.has(room.roomId)) return;
    seenThisSync.add(room.roomId);
    const id = event.getId();
    const events = timeline.getEvents();
    if (!id || events[events.length - 1] !== event) return;
    // The first event of a timeline continues from the timeline's own token; any other first-of-a-sync from the sync's.
    const token = events.length === 1 ? timeline.getPaginationToken(EventTimeline.BACKWARDS) : since;
    if (!token) return;
    let marks = boundaries.get(room.roomId);
    if (!marks) boundaries.set(room.roomId, (marks = new Map()));
    marks.set(id, token);
  };

  const onTimelineReset = (room: Room | undefined): void => {
    if (room) boundaries.delete(room.roomId);
  };

  const trimAll = (): void => {
    timer = null;
    const open = openRoomId();
    for (const [roomId, marks] of boundaries) {
      // A reader scrolled back in the open room keeps everything loaded.
      if (roomId === open && !readingLatest(roomId)) continue;
      const room = client.getRoom(roomId);
      if (!room) {
        boundaries.delete(roomId);
        continue;
      }
      trimRoom(room, marks, roomId === open ? openLimits : limits);
    }
  };

  const onSync = (_state: SyncState, _previous: SyncState | null, data?: { nextSyncToken?: string }): void => {
    if (data?.nextSyncToken) since = data.nextSyncToken;
    seenThisSync.clear();
    if (!timer) timer = setTimer(trimAll, TRIM_DELAY_MS);
  };

  client.on(RoomEvent.Timeline, onTimeline);
  client.on(RoomEvent.TimelineReset, onTimelineReset);
  client.on(ClientEvent.Sync, onSync);
  return () => {
    client.removeListener(RoomEvent.Timeline, onTimeline);
    client.removeListener(RoomEvent.TimelineReset, onTimelineReset);
    client.removeListener(ClientEvent.Sync, onSync);
    if (timer) clearTimer(timer);
  };
}

/** Cuts one room's live timeline at its trim point, if it has one; returns how many events went. */
export function trimRoom(room: Room, marks: Map<string, string>, limits: TrimLimits): number {
  const timeline = room.getLiveTimeline();
  const events = timeline.getEvents();
  const point = findTrimPoint(
    events.map((e) => e.getId()),
    marks,
    limits,
  );
  if (!point) return 0;
  const set = room.getUnfilteredTimelineSet();
  const gone = events.slice(0, point.cut);
  for (const event of gone) {
    const id = event.getId();
    if (!id) continue;
    set.removeEvent(id);
    marks.delete(id);
  }
  timeline.setPaginationToken(point.token, EventTimeline.BACKWARDS);
  return gone.length;
}
