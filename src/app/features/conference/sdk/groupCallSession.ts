// VeyraGroupCallSession: the membership state machine of a conference
// (MSC3401 call and member state). It does no input or output: it is fed
// room state and the clock and answers with a list of actions, which the
// caller executes. Every operation takes and returns JSON text, so the
// machine can sit behind any boundary.
//
// Membership: the user's member state holds one entry for the conference
// with a record per device ({device_id, session_id, expires_ts, feeds}).
// Records expire; while entered, the own record is renewed before it does
// (on `poll`), and other devices' records of the same user are kept in
// every entry this device publishes, so a second device never removes the
// first one's membership.

import { devicesForCall, type DeviceRecord } from './memberState';

export { CALL_EVENT_TYPE, MEMBER_EVENT_TYPE, devicesForCall, type DeviceRecord } from './memberState';

export interface SessionTimings {
  /** How long a published device record stays valid. */
  membership_expiry_ms: number;
  /** The own record is renewed once less than this is left. */
  refresh_margin_ms: number;
}

export const DEFAULT_TIMINGS: SessionTimings = { membership_expiry_ms: 300_000, refresh_margin_ms: 120_000 };

export interface MemberEntry {
  'm.call_id': string;
  'm.devices': DeviceRecord[];
}

export type SessionAction =
  | { kind: 'publish_call_state'; content: Record<string, unknown> }
  | { kind: 'publish_member_state'; entry: MemberEntry | null }
  | { kind: 'participants_changed'; participants: number }
  | { kind: 'join_denied'; limit: number; current: number }
  | { kind: 'ended' }
  | { kind: 'place_child_call'; user_id: string; device_id: string; session_id: string }
  | { kind: 'hangup_child_call'; user_id: string; device_id: string };

export interface ActionEnvelope {
  room_id: string;
  group_call_id: string;
  action: SessionAction;
}

export interface SessionSnapshot {
  entered: boolean;
  ended: boolean;
  participant_user_count: number;
  call_type: string;
  group_call_id: string;
}

interface Identity {
  roomId: string;
  groupCallId: string;
  userId: string;
  deviceId: string;
  sessionId: string;
  limit: number;
}

function parseObject(json: string): Record<string, unknown> {
  try {
    const value: unknown = JSON.parse(json);
    return value && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

function parseTimings(json: string | undefined): SessionTimings {
  if (!json) return DEFAULT_TIMINGS;
  const raw = parseObject(json);
  const pick = (key: keyof SessionTimings) => {
    const v = raw[key];
    return typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : DEFAULT_TIMINGS[key];
  };
  return { membership_expiry_ms: pick('membership_expiry_ms'), refresh_margin_ms: pick('refresh_margin_ms') };
}

const latestExpiry = (devices: readonly DeviceRecord[]): number => devices.reduce((max, d) => Math.max(max, d.expires_ts), -Infinity);

export class VeyraGroupCallSession {
  private readonly id: Identity;
  private readonly timings: SessionTimings;
  private callType: string;
  private pending: SessionAction[] = [];
  private entered = false;
  private ended = false;
  private freed = false;
  private own: DeviceRecord | null = null;
  /** Records of the user's other devices, as last seen in the user's member state. */
  private ownOther: DeviceRecord[] = [];
  /** Other users → the latest expiry among their records for this conference. */
  private readonly liveUntil = new Map<string, number>();
  /** Other users live at `countedAt`; valid until `nextExpiry`. */
  private othersLive = 0;
  private countedAt = -Infinity;
  private nextExpiry = Infinity;
  private lastNow = 0;
  private reportedCount = 0;

  private constructor(id: Identity, callType: string, timings: SessionTimings) {
    this.id = id;
    this.callType = callType;
    this.timings = timings;
  }

  /** A new conference organised by the user; its call state waits in `drainPending`. */
  static create(roomId: string, groupCallId: string, userId: string, deviceId: string, sessionId: string, callType: string, intent: string, limit: number, timingsJson?: string): VeyraGroupCallSession {
    const session = new VeyraGroupCallSession({ roomId, groupCallId, userId, deviceId, sessionId, limit }, callType, parseTimings(timingsJson));
    session.pending.push({ kind: 'publish_call_state', content: { 'm.intent': intent, 'm.type': callType } });
    return session;
  }

  /** Adopts a conference found in room state. */
  static fromState(roomId: string, groupCallId: string, userId: string, deviceId: string, sessionId: string, callStateJson: string, _organizer: string, limit: number, timingsJson?: string): VeyraGroupCallSession {
    const content = parseObject(callStateJson);
    const callType = content['m.type'] === 'm.voice' ? 'm.voice' : 'm.video';
    const session = new VeyraGroupCallSession({ roomId, groupCallId, userId, deviceId, sessionId, limit }, callType, parseTimings(timingsJson));
    if (content['m.terminated']) session.ended = true;
    return session;
  }

  drainPending(): string {
    const actions = this.pending;
    this.pending = [];
    return this.wrap(actions);
  }

  enter(now: number): string {
    this.tick(now);
    if (this.freed || this.entered) return '[]';
    if (this.ended) return this.wrap([{ kind: 'ended' }]);
    const others = this.countOthers(now);
    const alreadyCounted = this.ownOther.some((d) => d.expires_ts > now);
    if (!alreadyCounted && others >= this.id.limit) {
      return this.wrap([{ kind: 'join_denied', limit: this.id.limit, current: others }]);
    }
    this.entered = true;
    this.own = { device_id: this.id.deviceId, session_id: this.id.sessionId, expires_ts: now + this.timings.membership_expiry_ms, feeds: [{ purpose: 'm.usermedia' }] };
    return this.wrap([this.publishOwn(now), ...this.countChange(now)]);
  }

  leave(): string {
    if (this.freed || !this.entered) return '[]';
    this.entered = false;
    this.own = null;
    const remaining = this.ownOther.filter((d) => d.expires_ts > this.lastNow);
    const entry = remaining.length > 0 ? { 'm.call_id': this.id.groupCallId, 'm.devices': remaining } : null;
    return this.wrap([{ kind: 'publish_member_state', entry }, ...this.countChange(this.lastNow)]);
  }

  onCallState(contentJson: string): string {
    if (this.freed) return '[]';
    const content = parseObject(contentJson);
    if (content['m.terminated']) {
      if (this.ended) return '[]';
      this.ended = true;
      this.entered = false;
      this.own = null;
      return this.wrap([{ kind: 'ended' }]);
    }
    if (content['m.type'] === 'm.voice' || content['m.type'] === 'm.video') this.callType = content['m.type'];
    return '[]';
  }

  onMemberState(sender: string, contentJson: string, now: number): string {
    this.tick(now);
    if (this.freed) return '[]';
    const devices = devicesForCall(parseObject(contentJson), this.id.groupCallId);
    if (sender === this.id.userId) {
      // This device's records of earlier sessions are stale; the current one is ours to keep.
      this.ownOther = devices.filter((d) => d.device_id !== this.id.deviceId);
      const actions: SessionAction[] = [];
      if (this.entered && this.own && !devices.some((d) => d.device_id === this.id.deviceId && d.session_id === this.id.sessionId)) {
        // Another device of the user wrote its entry without ours: put ours back beside it.
        actions.push(this.publishOwn(now));
      }
      return this.wrap([...actions, ...this.countChange(now)]);
    }
    this.setUser(sender, devices.length > 0 ? latestExpiry(devices) : null, now);
    return this.wrap(this.countChange(now));
  }

  poll(now: number): string {
    this.tick(now);
    if (this.freed) return '[]';
    const actions: SessionAction[] = [];
    if (this.entered && this.own && this.own.expires_ts - now <= this.timings.refresh_margin_ms) {
      this.own = { ...this.own, expires_ts: now + this.timings.membership_expiry_ms };
      actions.push(this.publishOwn(now));
    }
    return this.wrap([...actions, ...this.countChange(now)]);
  }

  snapshot(): string {
    const snapshot: SessionSnapshot = {
      entered: this.entered,
      ended: this.ended,
      participant_user_count: this.participants(this.lastNow),
      call_type: this.callType,
      group_call_id: this.id.groupCallId,
    };
    return JSON.stringify(snapshot);
  }

  free(): void {
    this.freed = true;
    this.liveUntil.clear();
    this.pending = [];
  }

  // -- inner workings ---------------------------------------------------------

  private tick(now: number): void {
    if (now > this.lastNow) this.lastNow = now;
  }

  private wrap(actions: readonly SessionAction[]): string {
    const envelopes: ActionEnvelope[] = actions.map((action) => ({ room_id: this.id.roomId, group_call_id: this.id.groupCallId, action }));
    return JSON.stringify(envelopes);
  }

  private publishOwn(now: number): SessionAction {
    const devices = [...this.ownOther.filter((d) => d.expires_ts > now), this.own!];
    return { kind: 'publish_member_state', entry: { 'm.call_id': this.id.groupCallId, 'm.devices': devices } };
  }

  /** Live other users at `now`; counted in full only when a record may have expired since the last count. */
  private countOthers(now: number): number {
    if (now < this.countedAt || now >= this.nextExpiry) {
      let live = 0;
      let next = Infinity;
      for (const until of this.liveUntil.values()) {
        if (until > now) {
          live += 1;
          if (until < next) next = until;
        }
      }
      this.othersLive = live;
      this.nextExpiry = next;
    }
    this.countedAt = now;
    return this.othersLive;
  }

  private setUser(userId: string, until: number | null, now: number): void {
    this.countOthers(now);
    const before = this.liveUntil.get(userId);
    const wasLive = before !== undefined && before > now;
    if (until === null) this.liveUntil.delete(userId);
    else this.liveUntil.set(userId, until);
    const isLive = until !== null && until > now;
    this.othersLive += (isLive ? 1 : 0) - (wasLive ? 1 : 0);
    if (isLive && until! < this.nextExpiry) this.nextExpiry = until!;
  }

  private participants(now: number): number {
    const self = this.entered || this.ownOther.some((d) => d.expires_ts > now) ? 1 : 0;
    return this.countOthers(now) + self;
  }

  private countChange(now: number): SessionAction[] {
    const count = this.participants(now);
    if (count === this.reportedCount) return [];
    this.reportedCount = count;
    return [{ kind: 'participants_changed', participants: count }];
  }
}
