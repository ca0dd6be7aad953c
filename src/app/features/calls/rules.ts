// Rules of one-to-one calls: the interface state of a library call state,
// who the other party is, the call history, TURN freshness, the ringing
// expiry of an incoming invite and which media feeds the screen shows.
import type { CallHistoryEntry, CallInfo, CallState } from '../../system/veyrasys-core/providers';

export const VOIP_PROVIDER_ID = 'system.veyra-core.voip';
export const CALL_HISTORY_LIMIT = 50;
/** How long an invite rings (the library's lifetime for the invites it sends). */
export const INVITE_LIFETIME_MS = 60_000;
export const SCREENSHARE_PURPOSE = 'm.screenshare';

/** The interface state of a library call state, by the first rule that matches. */
export function mapCallState(libraryState: string): CallState {
  const s = libraryState.toLowerCase();
  if (s.includes('connect')) return 'connected';
  if (s.includes('ring') || s.includes('invite')) return 'ringing';
  if (s.includes('create') || s.includes('wait')) return 'connecting';
  if (s.includes('end') || s.includes('hangup')) return 'ended';
  return 'connecting';
}

/** Whole seconds from `startedAt` to `now`, never below 0. */
export function durationSeconds(startedAt: number | undefined, now: number): number {
  if (startedAt === undefined) return 0;
  return Math.max(0, Math.floor((now - startedAt) / 1000));
}

export interface MemberLike {
  userId: string;
  name?: string;
  getMxcAvatarUrl?(): string | undefined | null;
}

/**
 * The other party of a call: for an incoming call the sender of the invite
 * (a third member of the room cannot pass for the caller); for an outgoing
 * call the first joined member other than the user.
 */
export function remoteParty(
  direction: CallInfo['direction'],
  inviteSender: MemberLike | undefined,
  joinedMembers: readonly MemberLike[],
  myUserId: string,
): Pick<CallInfo, 'remoteUserId' | 'remoteDisplayName' | 'remoteAvatarUrl'> {
  const member = direction === 'incoming' ? inviteSender : joinedMembers.find((m) => m.userId !== myUserId);
  if (!member) return {};
  const avatar = member.getMxcAvatarUrl?.() ?? undefined;
  return {
    remoteUserId: member.userId,
    ...(member.name ? { remoteDisplayName: member.name } : {}),
    ...(avatar ? { remoteAvatarUrl: avatar } : {}),
  };
}

/** The history with the call put first, at most CALL_HISTORY_LIMIT entries. */
export function withHistoryEntry(history: readonly CallHistoryEntry[], call: CallInfo, endedAt: number): CallHistoryEntry[] {
  const startedAt = call.startedAt ?? endedAt;
  const entry: CallHistoryEntry = {
    callId: call.callId,
    roomId: call.roomId,
    direction: call.direction,
    isVideo: call.isVideo,
    state: 'completed',
    startedAt,
    endedAt,
    duration: durationSeconds(startedAt, endedAt),
    ...(call.remoteUserId ? { remoteUserId: call.remoteUserId } : {}),
    ...(call.remoteDisplayName ? { remoteDisplayName: call.remoteDisplayName } : {}),
  };
  return [entry, ...history].slice(0, CALL_HISTORY_LIMIT);
}

/** Whether TURN credentials must be fetched before a call object exists. */
export function turnNeedsRefresh(servers: readonly unknown[], expiresAt: number, now: number): boolean {
  return servers.length === 0 || !(expiresAt > now);
}

/**
 * When a received invite stops ringing: its lifetime (at most
 * INVITE_LIFETIME_MS; the default when missing or not a positive number)
 * after it was sent, as far as its age tells.
 */
export function inviteExpiresAt(now: number, lifetime: unknown, localAge: number | undefined): number {
  const life = typeof lifetime === 'number' && Number.isFinite(lifetime) && lifetime > 0 ? Math.min(lifetime, INVITE_LIFETIME_MS) : INVITE_LIFETIME_MS;
  const age = typeof localAge === 'number' && Number.isFinite(localAge) && localAge > 0 ? localAge : 0;
  return now - age + life;
}

export interface FeedLike {
  purpose: string;
  stream?: MediaStream | null;
}

export interface ChosenFeeds<F extends FeedLike> {
  remoteMedia?: F;
  remoteScreen?: F;
  local?: F;
}

function userMediaFeed<F extends FeedLike>(feeds: readonly F[]): F | undefined {
  return feeds.find((f) => f.purpose !== SCREENSHARE_PURPOSE && f.stream) ?? feeds[0];
}

/** The remote camera (or voice) feed, the remote screen share and the local feed the media view shows. */
export function chooseFeeds<F extends FeedLike>(remote: readonly F[], local: readonly F[]): ChosenFeeds<F> {
  return {
    remoteMedia: userMediaFeed(remote),
    remoteScreen: remote.find((f) => f.purpose === SCREENSHARE_PURPOSE && f.stream),
    local: userMediaFeed(local),
  };
}

/** Width of the corner panel. */
export function cornerPanelWidth(isVideo: boolean): string {
  return `min(${isVideo ? 24 : 20}rem, calc(100vw - 2rem))`;
}

/** The peer's name in the panel: display name, else user id, else the room id. */
export function peerLabel(call: Pick<CallInfo, 'remoteDisplayName' | 'remoteUserId' | 'roomId'>): string {
  return call.remoteDisplayName || call.remoteUserId || call.roomId;
}

/** "m:ss", or "h:mm:ss" from one hour on. */
export function formatElapsed(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds));
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  const ss = String(s % 60).padStart(2, '0');
  return h > 0 ? `${h}:${String(m).padStart(2, '0')}:${ss}` : `${m}:${ss}`;
}
