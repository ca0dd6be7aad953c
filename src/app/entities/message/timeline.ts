// The timeline snapshot: the rows of a room's live timeline, with the events
// that only annotate other events (reactions, edits, poll votes, call
// signalling) folded into side tables. Recomputed whole on every change.
import type { MatrixEvent, Room } from 'matrix-js-sdk';
import { isRecord } from '../../shared/utils/values';
import {
  EVENT_CALL_INVITE,
  EVENT_MESSAGE,
  EVENT_POLL_RESPONSE,
  EVENT_REACTION,
  EVENT_REDACTION,
  TIMELINE_EVENT_TYPES,
  eventContent,
  eventRelatesTo,
} from './eventView';

/** Event id → reaction key → user ids, keys in order of first appearance. */
export type ReactionsMap = Map<string, Map<string, Set<string>>>;
/** Event id → the latest accepted replacement event. */
export type EditsMap = Map<string, MatrixEvent>;
/** Poll start id → answer id → user ids. */
export type PollVotesMap = Map<string, Map<string, Set<string>>>;
/** Call id → what happened to the call. */
export type CallsMap = Map<string, CallSummary>;

export interface CallSummary {
  isVideo: boolean;
  answeredTs?: number;
  endedTs?: number;
  hangupReason?: string;
  rejected: boolean;
}

export interface TimelineSnapshot {
  /** The rows, oldest first. */
  messages: MatrixEvent[];
  reactionMap: ReactionsMap;
  editsMap: EditsMap;
  pollVotesMap: PollVotesMap;
  callsMap: CallsMap;
}

/** Whether an event id is known to be redacted though the server dropped the redaction's target. */
export type TombstoneCheck = (eventId: string) => boolean;

export function emptyTimelineSnapshot(): TimelineSnapshot {
  return { messages: [], reactionMap: new Map(), editsMap: new Map(), pollVotesMap: new Map(), callsMap: new Map() };
}

const noTombstones: TombstoneCheck = () => false;

function redactedIds(events: readonly MatrixEvent[]): Set<string> {
  const ids = new Set<string>();
  for (const ev of events) {
    if (ev.getType() !== EVENT_REDACTION) continue;
    const fromContent = ev.getContent().redacts;
    const target = typeof fromContent === 'string' ? fromContent : ev.event.redacts;
    if (typeof target === 'string') ids.add(target);
  }
  return ids;
}

function addToSet<K>(map: Map<K, Map<string, Set<string>>>, outer: K, inner: string, user: string): void {
  let byKey = map.get(outer);
  if (!byKey) map.set(outer, (byKey = new Map()));
  let users = byKey.get(inner);
  if (!users) byKey.set(inner, (users = new Set()));
  users.add(user);
}

function updateCall(calls: CallsMap, ev: MatrixEvent, type: string, content: Record<string, unknown>): void {
  const callId = content.call_id;
  if (typeof callId !== 'string' || callId === '') return;
  let summary = calls.get(callId);
  if (!summary) calls.set(callId, (summary = { isVideo: false, rejected: false }));
  const ts = ev.getTs();
  switch (type) {
    case 'm.call.invite': {
      const offer = content.offer as { sdp?: unknown } | undefined;
      summary.isVideo = typeof offer?.sdp === 'string' && offer.sdp.includes('m=video');
      break;
    }
    case 'm.call.answer':
      summary.answeredTs ??= ts;
      break;
    case 'm.call.hangup':
      summary.endedTs = ts;
      if (typeof content.reason === 'string') summary.hangupReason = content.reason;
      break;
    case 'm.call.reject':
      summary.rejected = true;
      summary.endedTs = ts;
      break;
    default:
      break;
  }
}

/**
 * The snapshot of an ordered event list (the live timeline, oldest first).
 * Edits count only when their sender is the sender of the edited event; an
 * edit by anyone else neither shows nor hides a genuine one.
 */
export function processTimelineEventList(events: readonly MatrixEvent[], isTombstoned: TombstoneCheck = noTombstones): TimelineSnapshot {
  const redacted = redactedIds(events);
  const snapshot = emptyTimelineSnapshot();
  const { messages, reactionMap, editsMap, pollVotesMap, callsMap } = snapshot;
  const senders = new Map<string, string | undefined>();
  const pendingEdits: Array<[targetId: string, edit: MatrixEvent]> = [];

  for (const ev of events) {
    const id = ev.getId();
    if (id !== undefined && (redacted.has(id) || isTombstoned(id))) continue;
    const type = ev.getType();
    const content = eventContent(ev);
    const relation = eventRelatesTo(ev, content);
    const sender = ev.getSender();
    if (id !== undefined) senders.set(id, sender);

    if (relation?.rel_type === 'm.replace') {
      const target = relation.event_id;
      if (typeof target === 'string') pendingEdits.push([target, ev]);
      continue;
    }
    if (type === EVENT_REACTION) {
      const target = relation?.event_id;
      const key = relation?.key;
      if (relation?.rel_type === 'm.annotation' && typeof target === 'string' && typeof key === 'string' && sender) {
        addToSet(reactionMap, target, key, sender);
      }
      continue;
    }
    if (type === EVENT_POLL_RESPONSE) {
      const pollId = relation?.event_id;
      const response = content[EVENT_POLL_RESPONSE] as { answers?: unknown } | undefined;
      const answers = Array.isArray(response?.answers) ? response.answers.filter((a): a is string => typeof a === 'string') : undefined;
      if (typeof pollId === 'string' && answers && sender) {
        const votes = pollVotesMap.get(pollId);
        if (votes) for (const users of votes.values()) users.delete(sender);
        for (const answer of answers) addToSet(pollVotesMap, pollId, answer, sender);
      }
      continue;
    }
    if (type.startsWith('m.call.')) {
      updateCall(callsMap, ev, type, content);
      if (type !== EVENT_CALL_INVITE) continue;
    }
    if (ev.isRedacted() || !TIMELINE_EVENT_TYPES.has(type)) continue;
    // The server empties redacted events in history without marking them.
    if (type === EVENT_MESSAGE && content.msgtype === undefined && content.body === undefined) continue;
    messages.push(ev);
  }

  for (const [target, edit] of pendingEdits) {
    // An edit of an event not loaded here is kept; drawing checks the sender again.
    if (senders.has(target) && senders.get(target) !== edit.getSender()) continue;
    editsMap.set(target, edit);
  }
  return snapshot;
}

/** The snapshot of a room's live timeline. */
export function processTimelineEvents(room: Room, isTombstoned: TombstoneCheck = noTombstones): TimelineSnapshot {
  return processTimelineEventList(room.getLiveTimeline().getEvents(), isTombstoned);
}

/**
 * The replacement to show for a row: the edit from the edits map when its
 * sender is the row's sender, else none.
 */
export function getAcceptedEdit(event: MatrixEvent, editsMap: EditsMap): MatrixEvent | undefined {
  const id = event.getId();
  const edit = id === undefined ? undefined : editsMap.get(id);
  return edit && edit.getSender() === event.getSender() ? edit : undefined;
}

/** The `m.new_content` of an accepted edit, when it is an object. */
export function getEditedContent(edit: MatrixEvent | undefined): Record<string, unknown> | undefined {
  const next = edit ? eventContent(edit)['m.new_content'] : undefined;
  return isRecord(next) ? next : undefined;
}
