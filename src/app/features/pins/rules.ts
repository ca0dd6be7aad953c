// Pinned messages: the room state `m.room.pinned_events` with its list of
// event ids in pinning order, who may change it, and how a toggle changes it.
import { userPowerLevel, type RoomPowerFacts } from '../message-actions';

export const PINNED_EVENTS_TYPE = 'm.room.pinned_events';
/** Level needed for a state event the power levels do not name, when `state_default` is unset. */
const DEFAULT_STATE_LEVEL = 50;

/**
 * The pinned ids of a state content written by any member with the power
 * to: only non-empty strings count, each once, in their order.
 */
export function parsePinnedEvents(content: unknown): string[] {
  if (typeof content !== 'object' || content === null) return [];
  const pinned = (content as { pinned?: unknown }).pinned;
  if (!Array.isArray(pinned)) return [];
  const seen = new Set<string>();
  for (const id of pinned) if (typeof id === 'string' && id !== '') seen.add(id);
  return [...seen];
}

/** Removes the id when pinned, else appends it. */
export function togglePinned(pinned: readonly string[], eventId: string): string[] {
  return pinned.includes(eventId) ? pinned.filter((id) => id !== eventId) : [...pinned, eventId];
}

/**
 * `canPin`: anyone in a room without power levels; otherwise the user's
 * level must reach the level of `m.room.pinned_events` in `events`, else
 * `state_default`, else 50.
 */
export function canPin(facts: RoomPowerFacts, userId: string): boolean {
  const pl = facts.powerLevels;
  if (!pl) return true;
  const needed = pl.events[PINNED_EVENTS_TYPE] ?? pl.stateDefault ?? DEFAULT_STATE_LEVEL;
  return userPowerLevel(pl, userId, facts.creators) >= needed;
}

/**
 * What this page sent last. The room's state shows a change only once a
 * sync brings it back; until then the list sent last is the truth, so two
 * quick pins keep both.
 */
export interface PendingPins {
  list: readonly string[];
  /** Id of the state event the last send created. */
  lastSentId: string;
  /** The state event the first of these sends started from, and every one they created since. */
  ownIds: readonly string[];
}

/**
 * The list a toggle starts from: the room's state, unless it still shows
 * one of this page's own earlier steps (or the state they started from),
 * in which case the list sent last. A state written by someone else wins.
 */
export function pinsBase(stateEventId: string, statePinned: readonly string[], pending: PendingPins | undefined): readonly string[] {
  if (!pending || stateEventId === pending.lastSentId) return statePinned;
  return pending.ownIds.includes(stateEventId) ? pending.list : statePinned;
}

/** The pending record after a send that created `sentId` from the state `stateEventId`. */
export function afterPinSend(pending: PendingPins | undefined, stateEventId: string, list: readonly string[], sentId: string): PendingPins {
  const continuing = pending !== undefined && stateEventId !== pending.lastSentId && pending.ownIds.includes(stateEventId);
  return { list, lastSentId: sentId, ownIds: [...(continuing ? pending.ownIds : [stateEventId]), sentId] };
}
