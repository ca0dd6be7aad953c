// The rules of simplified sliding sync (the homeserver sends the chat list a
// page at a time, most recent first, instead of every room in one answer):
// when to use it, how far the list's range grows after each answer, and what
// the lists and the open room ask for.
import type { MSC3575List, MSC3575RoomSubscription, MSC3575SlidingSyncRequest } from 'matrix-js-sdk/lib/sliding-sync';

/** The unstable feature a homeserver advertises in /versions when it serves simplified sliding sync. */
export const SLIDING_SYNC_FEATURE = 'org.matrix.simplified_msc3575';

export type SyncMode = 'sliding' | 'classic';

/** The versions answer as far as these rules read it (both the library's and the messenger's shape). */
export type AdvertisedFeatures = { versions?: unknown; unstable_features?: Record<string, boolean>; unstableFeatures?: Record<string, boolean> } | null | undefined;

export function serverOffersSlidingSync(versions: AdvertisedFeatures): boolean {
  if (!versions) return false;
  return (versions.unstableFeatures ?? versions.unstable_features)?.[SLIDING_SYNC_FEATURE] === true;
}

export interface SyncModeInput {
  /** The device setting. */
  enabled: boolean;
  /** This homeserver already answered a sliding request as unknown (kept until the setting is switched on again). */
  refused: boolean;
  /** The server's versions; null while they are unknown (unreachable server, no stored answer). */
  versions: AdvertisedFeatures;
}

/**
 * Sliding sync when the user asked for it and the server offers it. With the
 * versions unknown the sliding request is tried: a server without it answers
 * 404 and the client falls back at once.
 */
export function chooseSyncMode({ enabled, refused, versions }: SyncModeInput): SyncMode {
  if (!enabled || refused) return 'classic';
  if (versions === null || versions === undefined) return 'sliding';
  return serverOffersSlidingSync(versions) ? 'sliding' : 'classic';
}

/**
 * Where the sync state lives for this start. The sliding path keeps its
 * state in memory: the library's cached sync state is the classic sync's
 * accumulated answer, which sliding answers must not be written into or
 * started from. The classic cache is left as it was and resumes from its
 * own position when the classic sync comes back.
 */
export function syncStoreKind(enabled: boolean, refused: boolean): 'memory' | 'indexeddb' {
  return enabled && !refused ? 'memory' : 'indexeddb';
}

/** Whether a failed sliding request means the server does not serve sliding sync at all. */
export function isSlidingSyncUnsupported(error: unknown): boolean {
  if (!error || typeof error !== 'object') return false;
  const { httpStatus, errcode, data } = error as { httpStatus?: unknown; errcode?: unknown; data?: { errcode?: unknown } };
  if (errcode === 'M_UNRECOGNIZED' || data?.errcode === 'M_UNRECOGNIZED') return true;
  return httpStatus === 404;
}

// -- the lists -----------------------------------------------------------------

export const ROOMS_LIST = 'rooms';
export const INVITES_LIST = 'invites';

/** Rows of the first request: more than a tall window shows. */
export const FIRST_PAGE_SIZE = 20;
/**
 * The most rooms one later request adds, so no single answer grows large: on
 * a busy homeserver an answer of 1,000 rooms took longer than the library
 * waits for one (40 s), and each retry of it added to the server's load.
 */
export const MAX_RANGE_STEP = 250;
/** Events of the open room's first answer. */
export const OPEN_ROOM_TIMELINE_LIMIT = 30;
/** The long poll's wait on the server. */
export const SLIDING_SYNC_TIMEOUT_MS = 30_000;

/**
 * The next end of a list's range after an answer that counted `count` rooms,
 * or null once the range covers every room. It doubles, by at most
 * MAX_RANGE_STEP rooms: the first screen comes at once, and every room is
 * known after a few requests (5,000 rooms in 24).
 */
export function nextRangeEnd(end: number, count: number): number | null {
  if (!Number.isFinite(count) || count <= 0 || end >= count - 1) return null;
  const step = Math.min(MAX_RANGE_STEP, Math.max(FIRST_PAGE_SIZE, end + 1));
  return Math.min(count - 1, end + step);
}

/**
 * What a chat-list row needs of a room it is not showing open: name and
 * picture, encryption, the room's creation (direct-chat detection), the own
 * membership and the senders of the last message, power levels (the own
 * role), topic and alias (the row's fallback name), the join rule, a
 * successor room, and the room's auto-delete timer.
 */
export const LIST_REQUIRED_STATE: readonly (readonly [string, string])[] = Object.freeze([
  ['m.room.name', ''],
  ['m.room.avatar', ''],
  ['m.room.encryption', ''],
  ['m.room.create', ''],
  ['m.room.member', '$ME'],
  ['m.room.member', '$LAZY'],
  ['m.room.power_levels', ''],
  ['m.room.topic', ''],
  ['m.room.canonical_alias', ''],
  ['m.room.join_rules', ''],
  ['m.room.tombstone', ''],
  ['io.veyra.room.auto_delete', ''],
] as const);

const listState = () => LIST_REQUIRED_STATE.map(([type, key]) => [type, key]);

/** The two lists of the first request: joined rooms and invites, most recent first. */
export function initialLists(): Map<string, MSC3575List> {
  const shape = (isInvite: boolean): MSC3575List => ({
    ranges: [[0, FIRST_PAGE_SIZE - 1]],
    sort: ['by_recency'],
    timeline_limit: 1,
    required_state: listState(),
    filters: { is_invite: isInvite },
  });
  return new Map([
    [ROOMS_LIST, shape(false)],
    [INVITES_LIST, shape(true)],
  ]);
}

/** The open room: all its state and a screen of messages (members the timeline needs come lazily with them). */
export function openRoomSubscription(): MSC3575RoomSubscription {
  return { timeline_limit: OPEN_ROOM_TIMELINE_LIMIT, required_state: [['*', '*']] };
}

/** The room subscriptions for the room shown open: none without one. */
export function openRoomSubscriptions(roomId: string | null | undefined): Set<string> {
  return new Set(roomId ? [roomId] : []);
}

// -- the first request ---------------------------------------------------------

/** How much longer than the server's wait the library lets a sliding request run. */
export const CLIENT_TIMEOUT_MARGIN_MS = 10_000;

/**
 * The extensions the library's sliding start asks for in its first request
 * (with a crypto engine): to-device messages, account data, typing, receipts,
 * sticky events and the encryption counts.
 */
export function firstRequestExtensions(): Record<string, object> {
  return {
    to_device: { limit: 100, enabled: true },
    account_data: { enabled: true },
    typing: { enabled: true },
    receipts: { enabled: true },
    'org.matrix.msc4354.sticky_events': { enabled: true, limit: 100 },
    e2ee: { enabled: true },
  };
}

/** The request the library's sliding start sends first, for the room shown open (if any). */
export function firstSlidingRequest(openRoomId: string | null, timeoutMs: number): MSC3575SlidingSyncRequest {
  const request: MSC3575SlidingSyncRequest = {
    lists: Object.fromEntries([...initialLists()].map(([key, list]) => [key, { ...list, filters: list.filters ?? {}, ranges: list.ranges ?? [] }])),
    timeout: timeoutMs,
    clientTimeout: timeoutMs + CLIENT_TIMEOUT_MARGIN_MS,
    extensions: firstRequestExtensions(),
  };
  if (openRoomId) request.room_subscriptions = { [openRoomId]: openRoomSubscription() };
  return request;
}

/** JSON with object keys in order and absent values left out, so equal requests read the same. */
function canonicalJson(value: unknown): string {
  if (Array.isArray(value)) return `[${value.map((item) => (item === undefined ? 'null' : canonicalJson(item))).join(',')}]`;
  if (value && typeof value === 'object') {
    const entries = Object.entries(value as Record<string, unknown>)
      .filter(([, item]) => item !== undefined)
      .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
    return `{${entries.map(([key, item]) => `${JSON.stringify(key)}:${canonicalJson(item)}`).join(',')}}`;
  }
  return JSON.stringify(value) ?? 'null';
}

/** Whether two sliding requests ask the server the same (key order and absent fields aside). */
export function sameSlidingRequest(a: MSC3575SlidingSyncRequest, b: MSC3575SlidingSyncRequest): boolean {
  return canonicalJson(a) === canonicalJson(b);
}
