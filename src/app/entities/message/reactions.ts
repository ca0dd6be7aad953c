import type { MatrixEvent } from 'matrix-js-sdk';
import { EVENT_REACTION, eventRelatesTo } from './eventView';
import type { ReactionsMap } from './timeline';

export interface ReactionEntry {
  /** The reaction key. */
  emoji: string;
  count: number;
  hasReacted: boolean;
}

/** The chips of one event, in order of first appearance. */
export function getReactionEntries(reactions: ReactionsMap, eventId: string, myUserId: string): ReactionEntry[] {
  const byKey = reactions.get(eventId);
  if (!byKey) return [];
  const out: ReactionEntry[] = [];
  for (const [emoji, users] of byKey) {
    if (users.size > 0) out.push({ emoji, count: users.size, hasReacted: users.has(myUserId) });
  }
  return out;
}

export interface ReactionContent {
  'm.relates_to': { rel_type: 'm.annotation'; event_id: string; key: string };
}

export function buildReactionContent(eventId: string, key: string): ReactionContent {
  return { 'm.relates_to': { rel_type: 'm.annotation', event_id: eventId, key } };
}

/** The current user's own reaction event for that target and key, searched newest first. */
export function findOwnReactionEvent(events: readonly MatrixEvent[], eventId: string, key: string, myUserId: string): MatrixEvent | undefined {
  for (let i = events.length - 1; i >= 0; i--) {
    const ev = events[i];
    if (ev.getType() !== EVENT_REACTION || ev.getSender() !== myUserId || ev.isRedacted()) continue;
    const rel = eventRelatesTo(ev);
    if (rel?.rel_type === 'm.annotation' && rel.event_id === eventId && rel.key === key) return ev;
  }
  return undefined;
}

export type ReactionToggle =
  | { action: 'redact'; reactionEventId: string }
  | { action: 'send'; content: ReactionContent }
  | { action: 'none' };

/**
 * What a click on a reaction does: redact the user's own reaction when the
 * user is among the reactors, otherwise send one. When the user counts as a
 * reactor but the reaction event is not loaded (or not confirmed yet),
 * nothing happens rather than sending a duplicate.
 */
export function getReactionToggle(
  reactions: ReactionsMap,
  events: readonly MatrixEvent[],
  eventId: string,
  key: string,
  myUserId: string,
): ReactionToggle {
  if (!reactions.get(eventId)?.get(key)?.has(myUserId)) return { action: 'send', content: buildReactionContent(eventId, key) };
  const own = findOwnReactionEvent(events, eventId, key, myUserId);
  const ownId = own?.getId();
  return ownId && ownId.startsWith('$') ? { action: 'redact', reactionEventId: ownId } : { action: 'none' };
}
