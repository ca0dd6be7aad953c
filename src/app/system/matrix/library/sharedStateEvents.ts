// A sync answer that carries the state after its timeline ("state_after",
// which the Matrix library asks for) lists every state event of the timeline
// a second time, and the library makes a second event object of each: one in
// the timeline, another in the room's state. On a first sync or a start from
// the stored sync, where whole room histories are in the timeline, that is a
// third of all event objects the client holds. The copies are handed over
// together in one place, where the state's copy is swapped for the
// timeline's object when both are the same event — which is what the library
// itself does with answers in the older form, where a state event of the
// timeline is added to the state as it is (so a redaction of it, say, reaches
// the state too).
import type { IEvent, MatrixEvent, Room } from 'matrix-js-sdk';
import { SyncApi } from 'matrix-js-sdk/lib/sync';

/** The parts of an event that make it what it is (its age, which only ages, left out). */
function sameEvent(a: Partial<IEvent>, b: Partial<IEvent>): boolean {
  if (a.event_id !== b.event_id || a.type !== b.type || a.state_key !== b.state_key || a.sender !== b.sender || a.origin_server_ts !== b.origin_server_ts) return false;
  const { age: _ageA, ...unsignedA } = a.unsigned ?? {};
  const { age: _ageB, ...unsignedB } = b.unsigned ?? {};
  return JSON.stringify(a.content) === JSON.stringify(b.content) && JSON.stringify(unsignedA) === JSON.stringify(unsignedB);
}

/**
 * Puts into `stateAfter`, in place, the timeline's object for each state
 * event that is also in `timeline` as the very same event. Encrypted events
 * and local echoes keep their own object (their content changes under them).
 * Returns how many were swapped.
 */
export function shareTimelineStateEvents(stateAfter: MatrixEvent[], timeline: readonly MatrixEvent[]): number {
  if (stateAfter.length === 0 || timeline.length === 0) return 0;
  const inTimeline = new Map<string, MatrixEvent>();
  for (const event of timeline) {
    const id = event.getId();
    if (id && event.isState() && !event.isEncrypted() && !event.status) inTimeline.set(id, event);
  }
  if (inTimeline.size === 0) return 0;
  let swapped = 0;
  for (let i = 0; i < stateAfter.length; i++) {
    const own = stateAfter[i];
    const id = own.getId();
    const twin = id ? inTimeline.get(id) : undefined;
    if (!twin || twin === own || own.isEncrypted() || own.status) continue;
    if (!sameEvent(own.event, twin.event)) continue;
    stateAfter[i] = twin;
    swapped++;
  }
  return swapped;
}

type InjectRoomEvents = (room: Room, stateEventList: MatrixEvent[] | undefined, stateAfterEventList: MatrixEvent[] | undefined, timelineEventList?: MatrixEvent[], fromCache?: boolean) => Promise<void>;

let installed = false;

/** Makes the library's sync keep one object per state event of a timeline (once per page). */
export function shareStateEventsWithTimeline(): void {
  if (installed) return;
  const proto = SyncApi.prototype as unknown as { injectRoomEvents?: InjectRoomEvents };
  const original = proto.injectRoomEvents;
  // A library that no longer has this step keeps its own behaviour.
  if (typeof original !== 'function') return;
  installed = true;
  proto.injectRoomEvents = function (this: SyncApi, room, stateEventList, stateAfterEventList, timelineEventList, fromCache) {
    if (stateAfterEventList && timelineEventList) shareTimelineStateEvents(stateAfterEventList, timelineEventList);
    return original.call(this, room, stateEventList, stateAfterEventList, timelineEventList, fromCache);
  };
}
