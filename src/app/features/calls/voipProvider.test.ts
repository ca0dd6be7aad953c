import { EventEmitter } from 'node:events';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { MatrixClient } from 'matrix-js-sdk';
import type { MatrixCall } from 'matrix-js-sdk/lib/webrtc/call';
import { createProviderStore } from '../../system/veyrasys-core/providers';
import { CALL_HISTORY_LIMIT, chooseFeeds, inviteExpiresAt, mapCallState, remoteParty, withHistoryEntry } from './rules';
import { CALL_NOT_FOUND, UNABLE_TO_CREATE_CALL, createVoipProvider } from './voipProvider';

const ME = '@me:hs';
const ROOM = '!dm:hs';
const member = (userId: string, name?: string) => ({ userId, name, getMxcAvatarUrl: () => undefined });

class FakeCall extends EventEmitter {
  state = 'fledgling';
  hangups: Array<[string, boolean]> = [];
  answered: Array<[boolean, boolean]> = [];
  screenshareResult = true;
  constructor(public callId: string, public roomId = ROOM, public type = 'voice', private opponent?: ReturnType<typeof member>) {
    super();
  }
  getOpponentMember() { return this.opponent; }
  setState(state: string) { this.state = state; this.emit('state', state); }
  async placeVoiceCall() { this.setState('invite_sent'); }
  async placeVideoCall() { this.setState('invite_sent'); }
  async answer(audio: boolean, video: boolean) { this.answered.push([audio, video]); this.setState('connecting'); }
  hangup(reason: string, suppress: boolean) { this.hangups.push([reason, suppress]); this.state = 'ended'; this.emit('hangup', this); }
  reject() { this.hangups.push(['reject', false]); this.state = 'ended'; this.emit('hangup', this); }
  async setMicrophoneMuted() { return true; }
  async setLocalVideoMuted() { return true; }
  async setScreensharingEnabled() { return this.screenshareResult; }
}

interface ClientOptions { turn?: unknown[]; turnExpiry?: number; invite?: { lifetime?: unknown; age?: number } }

function fakeClient(now: () => number, opts: ClientOptions = {}) {
  const order: string[] = [];
  let turn = opts.turn ?? [];
  let expiry = opts.turnExpiry ?? 0;
  const inviteEvents = opts.invite
    ? [{ getType: () => 'm.call.invite', getContent: () => ({ call_id: 'in1', lifetime: opts.invite!.lifetime }), getLocalAge: () => opts.invite!.age }]
    : [];
  const client = {
    getUserId: () => ME,
    getRoom: () => ({ getJoinedMembers: () => [member(ME, 'Me'), member('@first:hs', 'First'), member('@second:hs', 'Second')], getLiveTimeline: () => ({ getEvents: () => inviteEvents }) }),
    getTurnServers: () => turn,
    getTurnServersExpiry: () => expiry,
    checkTurnServers: vi.fn(async () => {
      order.push('turn');
      turn = [{ urls: ['turn:x'] }];
      expiry = now() + 3_600_000;
      return true;
    }),
  };
  return { client: client as unknown as MatrixClient, order, raw: client };
}

function setup(opts: ClientOptions = {}) {
  let now = 1_000_000;
  const clock = () => now;
  const { client, order, raw } = fakeClient(clock, opts);
  const store = createProviderStore();
  const calls: FakeCall[] = [];
  const provider = createVoipProvider(client, {
    store,
    now: clock,
    createCall: () => {
      order.push('create');
      const call = new FakeCall(`out${calls.length + 1}`);
      calls.push(call);
      return call as unknown as MatrixCall;
    },
  });
  return { provider, store, calls, order, raw, advance: (ms: number) => { now += ms; vi.advanceTimersByTime(ms); } };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('placing a call', () => {
  it.each([
    ['an empty TURN cache', { turn: [], turnExpiry: 0 }, ['turn', 'create']],
    ['expired credentials', { turn: [{}], turnExpiry: 999_999 }, ['turn', 'create']],
    ['fresh credentials', { turn: [{}], turnExpiry: 2_000_000 }, ['create']],
  ])('with %s waits for at most one TURN refresh before the call object exists', async (_name, opts, order) => {
    const s = setup(opts);
    await s.provider.api.startCall(ROOM, false);
    expect(s.order).toEqual(order);
  });

  it('goes on when the TURN refresh fails, and fails when no call object can be made', async () => {
    const s = setup();
    s.raw.checkTurnServers.mockRejectedValueOnce(new Error('offline'));
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await expect(s.provider.api.startCall(ROOM, false)).resolves.toBe('out1');
    const none = createVoipProvider(fakeClient(() => 0, { turn: [{}], turnExpiry: Infinity }).client, { store: createProviderStore(), createCall: () => null });
    await expect(none.api.startCall(ROOM, true)).rejects.toThrow(UNABLE_TO_CREATE_CALL);
  });

  it('shows the outgoing call as active, ringing once the invite is out, then ended into the history', async () => {
    const s = setup({ turn: [{}], turnExpiry: Infinity });
    await s.provider.api.startCall(ROOM, true);
    expect(s.store.getState().activeCall).toMatchObject({ callId: 'out1', direction: 'outgoing', isVideo: true, state: 'ringing', remoteUserId: '@first:hs', remoteDisplayName: 'First' });
    s.advance(5_000);
    s.calls[0]!.setState('connected');
    expect(s.store.getState().activeCall).toMatchObject({ state: 'connected', duration: 5 });
    s.advance(2_000);
    s.calls[0]!.hangup('user_hangup', false);
    expect(s.store.getState().activeCall).toBeNull();
    expect(await s.provider.api.getCallHistory()).toEqual([expect.objectContaining({ callId: 'out1', state: 'completed', duration: 7, direction: 'outgoing' })]);
    expect(await s.provider.api.getActiveCalls()).toEqual([]);
  });
});

describe('incoming calls', () => {
  const incoming = (s: ReturnType<typeof setup>, callId = 'in1') => {
    const call = new FakeCall(callId, ROOM, 'video', member('@second:hs', 'Second'));
    call.state = 'ringing';
    s.provider.onIncomingCall(call as unknown as MatrixCall);
    return call;
  };

  it('names the invite’s sender as the caller, not the first other member', () => {
    const s = setup();
    incoming(s);
    expect(s.store.getState().incomingCall).toMatchObject({ callId: 'in1', direction: 'incoming', isVideo: true, state: 'ringing', remoteUserId: '@second:hs', remoteDisplayName: 'Second' });
  });

  it('the caller hanging up while it rings clears the overlay and records the call', async () => {
    const s = setup();
    const call = incoming(s);
    call.hangup('user_hangup', true);
    expect(s.store.getState().incomingCall).toBeNull();
    expect((await s.provider.api.getCallHistory())[0]).toMatchObject({ callId: 'in1', state: 'completed' });
  });

  it.each([
    ['an invite of unknown age', { lifetime: 60_000, age: undefined }, 60_000],
    ['an invite 20 s old', { lifetime: 60_000, age: 20_000 }, 40_000],
    ['an invite asking to ring for an hour', { lifetime: 3_600_000, age: 0 }, 60_000],
    ['no invite in the timeline', undefined, 60_000],
  ])('%s stops ringing when its lifetime runs out, without sending a hang-up', (_name, invite, after) => {
    const s = setup({ invite });
    const call = incoming(s);
    s.advance(after - 1);
    expect(s.store.getState().incomingCall?.callId).toBe('in1');
    expect(call.hangups).toEqual([]);
    s.advance(1);
    expect(call.hangups).toEqual([['invite_timeout', true]]);
    expect(s.store.getState().incomingCall).toBeNull();
  });

  it('an answered call does not expire; answering with audio only records the camera as off', async () => {
    const s = setup({ turn: [{}], turnExpiry: Infinity });
    const call = incoming(s);
    await s.provider.api.answerCall('in1', false);
    expect(call.answered).toEqual([[true, false]]);
    expect(s.store.getState()).toMatchObject({ incomingCall: null, activeCall: { callId: 'in1', isVideo: false } });
    s.advance(120_000);
    expect(call.hangups).toEqual([]);
    // The camera is off already: the first toggle turns it on.
    expect(await s.provider.api.toggleVideo('in1')).toBe(false);
    expect(await s.provider.api.toggleMute('in1')).toBe(true);
    expect(await s.provider.api.toggleMute('in1')).toBe(false);
  });

  it('declining a ringing call rejects it (a hang-up would leave the caller ringing)', async () => {
    const s = setup();
    const call = incoming(s);
    await s.provider.api.endCall('in1');
    expect(call.hangups).toEqual([['reject', false]]);
    expect(s.store.getState().incomingCall).toBeNull();
  });

  it('a call ending does not hide another call shown meanwhile', async () => {
    const s = setup({ turn: [{}], turnExpiry: Infinity });
    await s.provider.api.startCall(ROOM, false);
    s.calls[0]!.setState('connected');
    const other = incoming(s, 'in2');
    other.hangup('user_hangup', true);
    expect(s.store.getState().activeCall?.callId).toBe('out1');
  });
});

describe('operations on calls', () => {
  it('unknown calls: answer and toggles fail with "Call not found", ending does nothing', async () => {
    const s = setup();
    for (const run of [() => s.provider.api.answerCall('x', false), () => s.provider.api.toggleMute('x'), () => s.provider.api.toggleVideo('x'), () => s.provider.api.toggleScreenshare('x')]) {
      await expect(run()).rejects.toThrow(CALL_NOT_FOUND);
    }
    await expect(s.provider.api.endCall('x')).resolves.toBeUndefined();
  });

  it('a cancelled screen picker leaves sharing off; ending hangs up as the user and clears the call', async () => {
    const s = setup({ turn: [{}], turnExpiry: Infinity });
    await s.provider.api.startCall(ROOM, false);
    s.calls[0]!.screenshareResult = false;
    expect(await s.provider.api.toggleScreenshare('out1')).toBe(false);
    s.calls[0]!.screenshareResult = true;
    expect(await s.provider.api.toggleScreenshare('out1')).toBe(true);
    await s.provider.api.endCall('out1');
    expect(s.calls[0]!.hangups).toEqual([['user_hangup', false]]);
    expect(s.store.getState().activeCall).toBeNull();
    expect(await s.provider.api.getCallHistory()).toHaveLength(1);
  });
});

describe('call rules', () => {
  it.each([
    ['fledgling', 'connecting'], ['wait_local_media', 'connecting'], ['create_offer', 'connecting'], ['invite_sent', 'ringing'],
    ['create_answer', 'connecting'], ['connecting', 'connected'], ['connected', 'connected'], ['ringing', 'ringing'], ['ended', 'ended'], ['HANGUP', 'ended'], ['odd', 'connecting'],
  ])('library state %s is shown as %s', (library, shown) => {
    expect(mapCallState(library)).toBe(shown);
  });

  it('the 51st ended call pushes the oldest out of the history', () => {
    let history = withHistoryEntry([], { roomId: ROOM, callId: 'c0', direction: 'outgoing', isVideo: false, state: 'ended', startedAt: 0 }, 1000);
    for (let i = 1; i <= CALL_HISTORY_LIMIT; i++) history = withHistoryEntry(history, { roomId: ROOM, callId: `c${i}`, direction: 'incoming', isVideo: false, state: 'ended', startedAt: i }, i + 1000);
    expect(history).toHaveLength(CALL_HISTORY_LIMIT);
    expect(history[0]!.callId).toBe(`c${CALL_HISTORY_LIMIT}`);
    expect(history.some((h) => h.callId === 'c0')).toBe(false);
  });

  it.each([
    [60_000, undefined, 60_000],
    [30_000, 10_000, 20_000],
    ['60000', 0, 60_000],
    [-5, 0, 60_000],
    [Number.POSITIVE_INFINITY, 0, 60_000],
    [90_000, Number.NaN, 60_000],
  ])('an invite with lifetime %s and age %s rings for %i ms', (lifetime, age, ms) => {
    expect(inviteExpiresAt(1000, lifetime, age as number | undefined) - 1000).toBe(ms);
  });

  it('the outgoing party is the first other joined member; without one there is none', () => {
    expect(remoteParty('outgoing', undefined, [member(ME), member('@b:hs', 'B')], ME)).toEqual({ remoteUserId: '@b:hs', remoteDisplayName: 'B' });
    expect(remoteParty('outgoing', undefined, [member(ME)], ME)).toEqual({});
    expect(remoteParty('incoming', undefined, [member(ME), member('@b:hs')], ME)).toEqual({});
  });

  it('chooses the remote camera, the remote screen share and the local camera', () => {
    const s = {} as MediaStream;
    const cam = { purpose: 'm.usermedia', stream: s };
    const screen = { purpose: 'm.screenshare', stream: s };
    const streamless = { purpose: 'm.usermedia', stream: null };
    expect(chooseFeeds([screen, cam], [streamless, cam])).toEqual({ remoteMedia: cam, remoteScreen: screen, local: cam });
    expect(chooseFeeds([streamless], [])).toEqual({ remoteMedia: streamless, remoteScreen: undefined, local: undefined });
  });
});
