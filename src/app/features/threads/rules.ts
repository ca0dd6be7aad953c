// Rules of the threads view: what a thread in the list knows and shows, its
// filters and sort orders, which events belong to a thread, and how the
// single-thread view merges what it loaded.
import type { MatrixEvent } from 'matrix-js-sdk';
import {
  EVENT_POLL_START,
  contentBody,
  eventContent,
  getPollView,
  isDecryptionFailureEvent,
  textRef,
  truncateText,
  type DisplayText,
} from '../../entities/message';

export const THREAD_REL_TYPE = 'm.thread';

/** `ThreadInfo`: one thread the room knows. */
export interface ThreadInfo {
  rootEventId: string;
  roomId: string;
  rootEvent?: MatrixEvent;
  latestReply?: MatrixEvent;
  /** The thread's length as the library reports it. */
  replyCount: number;
  /** Distinct senders of the thread's loaded events. */
  participants: readonly string[];
  hasUnread: boolean;
  /** The latest reply's time, else the root's, else 0. */
  lastActivityTs: number;
}

export type ThreadFilter = 'all' | 'participated' | 'unread';
export type ThreadSort = 'recent' | 'created' | 'popular';
export const THREAD_FILTERS: readonly ThreadFilter[] = ['all', 'participated', 'unread'];
export const THREAD_SORTS: readonly ThreadSort[] = ['recent', 'created', 'popular'];
export const DEFAULT_THREAD_FILTER: ThreadFilter = 'all';
export const DEFAULT_THREAD_SORT: ThreadSort = 'recent';

export function lastActivityTs(latestReply: MatrixEvent | undefined, root: MatrixEvent | undefined): number {
  return latestReply?.getTs() || root?.getTs() || 0;
}

/** The threads a filter keeps; "My Threads" keeps nothing without a current user. */
export function filterThreads(threads: readonly ThreadInfo[], filter: ThreadFilter, myUserId: string | null | undefined): ThreadInfo[] {
  switch (filter) {
    case 'all':
      return [...threads];
    case 'participated':
      return myUserId ? threads.filter((th) => th.participants.includes(myUserId)) : [];
    case 'unread':
      return threads.filter((th) => th.hasUnread);
  }
}

const SORT_KEYS: Record<ThreadSort, (th: ThreadInfo) => number> = {
  recent: (th) => th.lastActivityTs,
  created: (th) => th.rootEvent?.getTs() || 0,
  popular: (th) => th.replyCount,
};

/** Descending by the order's key; threads with equal keys keep their order. */
export function sortThreads(threads: readonly ThreadInfo[], sort: ThreadSort): ThreadInfo[] {
  const key = SORT_KEYS[sort];
  return threads
    .map((th, index) => ({ th, index, k: key(th) }))
    .sort((a, b) => b.k - a.k || a.index - b.index)
    .map((entry) => entry.th);
}

export const THREAD_PREVIEW_LENGTH = 100;

/** The root's line in the list: its body cut to 100 characters plus "...". */
export function threadPreview(root: MatrixEvent | undefined): DisplayText {
  if (!root) return textRef('message.message');
  const content = eventContent(root);
  if (isDecryptionFailureEvent(root, content)) return textRef('message.encrypted_message');
  if (root.getType() === EVENT_POLL_START) return getPollView(content, undefined, '').question;
  const body = contentBody(content);
  if (body === '') return textRef('message.message');
  const cut = truncateText(body, THREAD_PREVIEW_LENGTH);
  return cut === body ? body : `${cut}...`;
}

/** The text of a row in the single-thread view: the body, or "Encrypted message". */
export function threadRowText(event: MatrixEvent): DisplayText {
  const content = eventContent(event);
  if (isDecryptionFailureEvent(event, content)) return textRef('message.encrypted_message');
  const body = contentBody(content);
  return body === '' ? textRef('message.encrypted_message') : body;
}

/** Whether `event` belongs to the thread of `rootId` (the root itself is not a reply). */
export function isEventOfThread(event: MatrixEvent, rootId: string): boolean {
  if (event.getId() === rootId) return false;
  if (event.threadRootId === rootId) return true;
  const rel = (eventContent(event)['m.relates_to'] ?? event.getWireContent()['m.relates_to']) as { rel_type?: unknown; event_id?: unknown } | undefined;
  return rel?.rel_type === THREAD_REL_TYPE && rel.event_id === rootId;
}

/**
 * The rows of the single-thread view: the root (when known), the server's
 * page of replies, then the library's live thread events not yet seen
 * (just-sent local echoes); keyed by id so a confirmed echo is not doubled,
 * redacted events dropped, oldest first.
 */
export function mergeThreadEvents(root: MatrixEvent | undefined, fetched: readonly MatrixEvent[], live: readonly MatrixEvent[]): MatrixEvent[] {
  const byId = new Map<string, MatrixEvent>();
  const add = (event: MatrixEvent) => {
    const id = event.getId();
    if (id && !byId.has(id)) byId.set(id, event);
  };
  if (root) add(root);
  fetched.forEach(add);
  // A local echo that the server has confirmed meanwhile carries the confirmed id and is found above.
  live.forEach(add);
  return [...byId.values()].filter((ev) => !ev.isRedacted()).sort((a, b) => (a.getTs() || 0) - (b.getTs() || 0));
}

/** Time of the last activity in the list: "HH:mm" today, else day, long month and year. */
export function formatThreadTime(ts: number, now: Date = new Date(), locale = 'en'): string {
  const date = new Date(ts);
  if (date.toDateString() === now.toDateString()) {
    return `${String(date.getHours()).padStart(2, '0')}:${String(date.getMinutes()).padStart(2, '0')}`;
  }
  return date.toLocaleDateString(locale, { day: 'numeric', month: 'long', year: 'numeric' });
}

/** The thread summary the server bundles with a root (`unsigned["m.relations"]["m.thread"]`). */
export interface BundledThreadSummary {
  count: number;
  currentUserParticipated: boolean;
  latestSender?: string;
  latestTs?: number;
}

/**
 * Reads the bundled summary of a root from its `unsigned` object, written
 * by the server from events anyone may send: anything that is not a sane
 * summary reads as none.
 */
export function parseBundledThreadSummary(unsigned: unknown): BundledThreadSummary | null {
  if (typeof unsigned !== 'object' || unsigned === null) return null;
  const relations = (unsigned as Record<string, unknown>)['m.relations'];
  if (typeof relations !== 'object' || relations === null) return null;
  const thread = (relations as Record<string, unknown>)[THREAD_REL_TYPE];
  if (typeof thread !== 'object' || thread === null || Array.isArray(thread)) return null;
  const t = thread as Record<string, unknown>;
  const count = t.count;
  if (typeof count !== 'number' || !Number.isSafeInteger(count) || count < 1) return null;
  const latest = typeof t.latest_event === 'object' && t.latest_event !== null ? (t.latest_event as Record<string, unknown>) : {};
  return {
    count,
    currentUserParticipated: t.current_user_participated === true,
    ...(typeof latest.sender === 'string' ? { latestSender: latest.sender } : {}),
    ...(typeof latest.origin_server_ts === 'number' && Number.isFinite(latest.origin_server_ts) ? { latestTs: latest.origin_server_ts } : {}),
  };
}
