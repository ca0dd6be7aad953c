// Rules of group conferences: the running call of a room and its live
// participants, transport discovery and the SFU access answer, the member
// power level, and the tile grid.
import { CALL_EVENT_TYPE, MEMBER_EVENT_TYPE, devicesForCall } from './sdk/memberState';

export { CALL_EVENT_TYPE, MEMBER_EVENT_TYPE };
export const LIVEKIT_SERVICE_URL_KEY = 'io.element.livekit_service_url';
export const DEFAULT_PARTICIPANT_LIMIT = 12;
export const POLL_INTERVAL_MS = 60_000;
export const TRANSPORT_PATHS = ['/_matrix/client/v1/rtc/transports', '/_matrix/client/unstable/org.matrix.msc4143/rtc/transports'] as const;

export const NO_TRANSPORT = 'No MatrixRTC transport advertised by the homeserver';
export const NOT_INITIALISED = 'Group call controller not initialised';
export const INCOMPLETE_SFU_ANSWER = 'SFU access exchange returned an incomplete response';

/** The join was denied: the conference has reached its participant limit. */
export class ConferenceFullError extends Error {
  readonly limit: number;
  constructor(limit: number) {
    super(`Conference is full (limit ${limit})`);
    this.name = 'ConferenceFullError';
    this.limit = limit;
  }
}

/** A state event as the rules read it. */
export interface StateLike {
  stateKey: string;
  sender: string;
  ts: number;
  content: Record<string, unknown>;
}

/** The running conference of a room: the oldest call state that is not terminated. */
export function findRunningCall(callStates: readonly StateLike[]): StateLike | null {
  let best: StateLike | null = null;
  for (const ev of callStates) {
    if (ev.content['m.terminated'] || ev.stateKey === '') continue;
    if (!best || ev.ts < best.ts) best = ev;
  }
  return best;
}

/** Distinct members with at least one unexpired device record for the conference. */
export function countLiveParticipants(memberStates: readonly StateLike[], groupCallId: string, now: number): number {
  const live = new Set<string>();
  for (const ev of memberStates) {
    if (live.has(ev.stateKey)) continue;
    if (devicesForCall(ev.content, groupCallId).some((d) => d.expires_ts > now)) live.add(ev.stateKey);
  }
  return live.size;
}

/** When the next of those records expires (to recount then), or null. */
export function nextRecordExpiry(memberStates: readonly StateLike[], groupCallId: string, now: number): number | null {
  let next: number | null = null;
  for (const ev of memberStates) {
    for (const d of devicesForCall(ev.content, groupCallId)) {
      if (d.expires_ts > now && (next === null || d.expires_ts < next)) next = d.expires_ts;
    }
  }
  return next;
}

export interface RoomConferenceInfo {
  groupCallId: string;
  isVideo: boolean;
  participantCount: number;
  limit: number;
}

export function roomConferenceInfo(callStates: readonly StateLike[], memberStates: readonly StateLike[], now: number, limitFor: (organizer: string) => number): RoomConferenceInfo | null {
  const call = findRunningCall(callStates);
  if (!call) return null;
  return {
    groupCallId: call.stateKey,
    isVideo: call.content['m.type'] === 'm.video',
    participantCount: countLiveParticipants(memberStates, call.stateKey, now),
    limit: limitFor(call.sender),
  };
}

const LOOPBACK_HOSTS = new Set(['localhost', '127.0.0.1', '[::1]']);

export function isLoopbackHost(hostname: string): boolean {
  return LOOPBACK_HOSTS.has(hostname) || /^127(\.\d{1,3}){3}$/.test(hostname);
}

/**
 * A service address the OpenID token may be sent to: https, or plain http
 * on this machine's loopback only. Answers it without a trailing "/", or null.
 */
export function usableServiceUrl(raw: unknown): string | null {
  if (typeof raw !== 'string') return null;
  let url: URL;
  try {
    url = new URL(raw);
  } catch {
    return null;
  }
  if (url.username || url.password) return null;
  if (url.protocol !== 'https:' && !(url.protocol === 'http:' && isLoopbackHost(url.hostname))) return null;
  return raw.replace(/\/+$/, '');
}

/** The first LiveKit transport's service URL in a transports answer, or null. */
export function pickLivekitServiceUrl(body: unknown): string | null {
  const transports = (body as { rtc_transports?: unknown } | null)?.rtc_transports;
  if (!Array.isArray(transports)) return null;
  for (const t of transports) {
    if (t && typeof t === 'object' && (t as Record<string, unknown>).type === 'livekit' && typeof (t as Record<string, unknown>).livekit_service_url === 'string') {
      return (t as Record<string, string>).livekit_service_url;
    }
  }
  return null;
}

/**
 * The SFU address and token of a token-service answer. Only a WebSocket
 * address is used: wss, or ws on loopback (the token would otherwise travel
 * in the clear).
 */
export function parseSfuAccess(body: unknown): { url: string; jwt: string } {
  const b = body as { url?: unknown; jwt?: unknown } | null;
  if (!b || typeof b.url !== 'string' || typeof b.jwt !== 'string' || b.url === '' || b.jwt === '') throw new Error(INCOMPLETE_SFU_ANSWER);
  let url: URL;
  try {
    url = new URL(b.url);
  } catch {
    throw new Error(INCOMPLETE_SFU_ANSWER);
  }
  if (url.protocol !== 'wss:' && !(url.protocol === 'ws:' && isLoopbackHost(url.hostname))) throw new Error(INCOMPLETE_SFU_ANSWER);
  return { url: b.url, jwt: b.jwt };
}

/** The power levels with members allowed to publish their membership, or null when they already may. */
export function powerLevelsForMembers(content: Record<string, unknown>): Record<string, unknown> | null {
  const events = content.events && typeof content.events === 'object' && !Array.isArray(content.events) ? (content.events as Record<string, unknown>) : {};
  if (events[MEMBER_EVENT_TYPE] === 0) return null;
  return { ...content, events: { ...events, [MEMBER_EVENT_TYPE]: 0 } };
}

/** A new conference id: a random UUID without its dashes. */
export function newConferenceId(uuid: () => string = () => crypto.randomUUID()): string {
  return uuid().replace(/-/g, '');
}

/** The user id of a LiveKit identity ("@user:server:DEVICE"): up to its last ":", unless that is the first character. */
export function tileUserId(identity: string): string {
  const i = identity.lastIndexOf(':');
  return i > 0 ? identity.slice(0, i) : identity;
}

/** Columns of the tile grid. */
export function gridColumns(tiles: number): number {
  if (tiles <= 1) return 1;
  if (tiles <= 4) return 2;
  if (tiles <= 9) return 3;
  return 4;
}

/** A tile's label: the member's name in the room, else the localpart, else the user id. */
export function tileName(memberName: string | undefined, userId: string): string {
  if (memberName) return memberName;
  const match = /^@([^:]+):/.exec(userId);
  return match?.[1] || userId;
}

export interface TileSource<T> {
  identity: string;
  isLocal: boolean;
  camera?: T;
  microphone?: T;
  screen?: T;
  screenAudio?: T;
}

export interface MediaTile<T> {
  key: string;
  userId: string;
  isLocal: boolean;
  isScreenShare: boolean;
  videoTrack?: T;
  audioTrack?: T;
}

/** Screen tiles first, then camera tiles, participants in the order given; no audio for the local participant. */
export function buildTiles<T>(participants: readonly TileSource<T>[]): MediaTile<T>[] {
  const screens: MediaTile<T>[] = [];
  const cameras: MediaTile<T>[] = [];
  for (const p of participants) {
    const userId = tileUserId(p.identity);
    cameras.push({ key: `${p.identity}:camera`, userId, isLocal: p.isLocal, isScreenShare: false, videoTrack: p.camera, audioTrack: p.isLocal ? undefined : p.microphone });
    if (p.screen) screens.push({ key: `${p.identity}:screen`, userId, isLocal: p.isLocal, isScreenShare: true, videoTrack: p.screen, audioTrack: p.isLocal ? undefined : p.screenAudio });
  }
  return [...screens, ...cameras];
}
