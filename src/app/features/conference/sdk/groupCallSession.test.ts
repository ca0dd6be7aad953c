import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { VeyraGroupCallSession, type ActionEnvelope, type SessionAction } from './groupCallSession';

const ROOM = '!room:hs';
const CALL = 'c0ffee';
const ME = '@me:hs';
const EXPIRY = 300_000;
const MARGIN = 120_000;
const T0 = 1_000_000;

const actions = (json: string): SessionAction[] => (JSON.parse(json) as ActionEnvelope[]).map((e) => e.action);
const kinds = (json: string) => actions(json).map((a) => a.kind);
const snapshot = (s: VeyraGroupCallSession) => JSON.parse(s.snapshot()) as { entered: boolean; ended: boolean; participant_user_count: number };
const device = (deviceId: string, expires: number, session = `s-${deviceId}`) => ({ device_id: deviceId, session_id: session, expires_ts: expires, feeds: [] });
const member = (...devices: object[]) => JSON.stringify({ 'm.calls': [{ 'm.call_id': CALL, 'm.devices': devices }] });
const published = (json: string) => actions(json).find((a) => a.kind === 'publish_member_state') as Extract<SessionAction, { kind: 'publish_member_state' }> | undefined;

function fresh(limit = 12, deviceId = 'DEV1') {
  return VeyraGroupCallSession.create(ROOM, CALL, ME, deviceId, 'sess-1', 'm.video', 'm.prompt', limit);
}
function adopted(limit = 12, deviceId = 'DEV2') {
  return VeyraGroupCallSession.fromState(ROOM, CALL, ME, deviceId, 'sess-2', JSON.stringify({ 'm.type': 'm.voice', 'm.intent': 'm.prompt' }), '@org:hs', limit);
}

describe('starting and entering', () => {
  it('publishes the call state first, then the own membership with a record that expires, and counts the user', () => {
    const s = fresh();
    const start = JSON.parse(s.drainPending()) as ActionEnvelope[];
    expect(start).toEqual([{ room_id: ROOM, group_call_id: CALL, action: { kind: 'publish_call_state', content: { 'm.intent': 'm.prompt', 'm.type': 'm.video' } } }]);
    expect(s.drainPending()).toBe('[]');
    const enter = s.enter(T0);
    expect(actions(enter)).toEqual([
      { kind: 'publish_member_state', entry: { 'm.call_id': CALL, 'm.devices': [{ device_id: 'DEV1', session_id: 'sess-1', expires_ts: T0 + EXPIRY, feeds: [{ purpose: 'm.usermedia' }] }] } },
      { kind: 'participants_changed', participants: 1 },
    ]);
    expect(snapshot(s)).toMatchObject({ entered: true, ended: false, participant_user_count: 1 });
    expect(s.enter(T0 + 1)).toBe('[]');
  });

  it('adopting a running conference publishes no call state', () => {
    const s = adopted();
    expect(s.drainPending()).toBe('[]');
    expect(kinds(s.enter(T0))).toEqual(['publish_member_state', 'participants_changed']);
  });
});

describe('other members and the clock', () => {
  it('counts users with a live record of this conference, and drops them when their records expire', () => {
    const s = adopted();
    s.enter(T0);
    expect(actions(s.onMemberState('@bob:hs', member(device('B1', T0 + 60_000), device('B2', T0 + 90_000)), T0))).toEqual([{ kind: 'participants_changed', participants: 2 }]);
    // Another conference, malformed records and expired records count for nothing.
    const noise = JSON.stringify({ 'm.calls': [{ 'm.call_id': 'other', 'm.devices': [device('X', T0 + EXPIRY)] }, { 'm.call_id': CALL, 'm.devices': [{ device_id: 'Y' }, 'junk', device('Z', T0 - 1)] }] });
    expect(s.onMemberState('@carol:hs', noise, T0)).toBe('[]');
    expect(s.onMemberState('@dave:hs', member(device('D', T0 + 60_000)), T0 + 1)).toContain('"participants":3');
    expect(kinds(s.poll(T0 + 59_000))).toEqual([]);
    // Dave's record ran out; Bob still has one device left until +90 s.
    expect(actions(s.poll(T0 + 61_000))).toEqual([{ kind: 'participants_changed', participants: 2 }]);
    expect(actions(s.poll(T0 + 90_000))).toEqual([{ kind: 'participants_changed', participants: 1 }]);
    // A new record brings Bob back; leaving ({"m.calls": []}) removes him again.
    expect(s.onMemberState('@bob:hs', member(device('B1', T0 + 500_000)), T0 + 100_000)).toContain('"participants":2');
    expect(s.onMemberState('@bob:hs', JSON.stringify({ 'm.calls': [] }), T0 + 100_001)).toContain('"participants":1');
  });

  it('renews the own record once less than the margin is left, and not before', () => {
    const s = fresh();
    s.enter(T0);
    expect(s.poll(T0 + EXPIRY - MARGIN - 1)).toBe('[]');
    const renewed = published(s.poll(T0 + EXPIRY - MARGIN));
    expect(renewed?.entry?.['m.devices'][0]?.expires_ts).toBe(T0 + EXPIRY - MARGIN + EXPIRY);
    expect(s.poll(T0 + EXPIRY - MARGIN + 1000)).toBe('[]');
  });

  it('leaving withdraws the membership; polls after leaving publish nothing', () => {
    const s = fresh();
    s.enter(T0);
    expect(actions(s.leave())).toEqual([{ kind: 'publish_member_state', entry: null }, { kind: 'participants_changed', participants: 0 }]);
    expect(s.leave()).toBe('[]');
    expect(s.poll(T0 + EXPIRY)).toBe('[]');
  });
});

describe('the participant limit', () => {
  const withOthers = (s: VeyraGroupCallSession, n: number) => {
    for (let i = 0; i < n; i++) s.onMemberState(`@u${i}:hs`, member(device(`D${i}`, T0 + EXPIRY)), T0);
  };

  it.each([
    [12, 11, 'publish_member_state'],
    [12, 12, 'join_denied'],
    [2, 1, 'publish_member_state'],
    [2, 2, 'join_denied'],
  ])('limit %i with %i others live: %s', (limit, others, first) => {
    const s = adopted(limit);
    withOthers(s, others);
    const result = actions(s.enter(T0));
    expect(result[0]?.kind).toBe(first);
    if (first === 'join_denied') {
      expect(result).toEqual([{ kind: 'join_denied', limit, current: others }]);
      expect(snapshot(s).entered).toBe(false);
      expect(s.leave()).toBe('[]');
    }
  });

  it('a user already in the conference on another device is no new participant', () => {
    const s = adopted(2, 'PHONE');
    withOthers(s, 2);
    s.onMemberState(ME, member(device('LAPTOP', T0 + EXPIRY)), T0);
    expect(kinds(s.enter(T0))[0]).toBe('publish_member_state');
  });

  it('expired members free their seats', () => {
    const s = adopted(1);
    s.onMemberState('@old:hs', member(device('O', T0 + 10)), T0);
    expect(kinds(s.enter(T0 + 10))[0]).toBe('publish_member_state');
  });
});

describe('two devices of one user', () => {
  it('keeps the other device’s record when joining and when leaving', () => {
    const s = adopted(12, 'PHONE');
    s.onMemberState(ME, member(device('LAPTOP', T0 + EXPIRY)), T0);
    const joined = published(s.enter(T0))!;
    expect(joined.entry!['m.devices'].map((d) => d.device_id)).toEqual(['LAPTOP', 'PHONE']);
    expect(snapshot(s).participant_user_count).toBe(1);
    const left = published(s.leave())!;
    expect(left.entry!['m.devices'].map((d) => d.device_id)).toEqual(['LAPTOP']);
  });

  it('puts its record back when the other device wrote an entry without it; drops its own stale sessions', () => {
    const s = adopted(12, 'PHONE');
    s.enter(T0);
    // The echo of our own entry asks for nothing.
    expect(published(s.onMemberState(ME, member(device('PHONE', T0 + EXPIRY, 'sess-2')), T0 + 1))).toBeUndefined();
    const repaired = published(s.onMemberState(ME, member(device('LAPTOP', T0 + EXPIRY), device('PHONE', T0 + 5, 'old-session')), T0 + 2))!;
    expect(repaired.entry!['m.devices'].map((d) => `${d.device_id}/${d.session_id}`)).toEqual(['LAPTOP/s-LAPTOP', 'PHONE/sess-2']);
  });

  it('leaves nothing behind when the other device’s record has expired', () => {
    const s = adopted(12, 'PHONE');
    s.onMemberState(ME, member(device('LAPTOP', T0 + 1000)), T0);
    s.enter(T0);
    s.poll(T0 + 2000);
    expect(published(s.leave())!.entry).toBeNull();
  });
});

describe('the end of a conference', () => {
  it('a terminated call state ends it once; an adopted terminated state refuses to enter', () => {
    const s = fresh();
    s.enter(T0);
    expect(s.onCallState(JSON.stringify({ 'm.type': 'm.video' }))).toBe('[]');
    expect(kinds(s.onCallState(JSON.stringify({ 'm.terminated': 'call_ended' })))).toEqual(['ended']);
    expect(s.onCallState(JSON.stringify({ 'm.terminated': 'call_ended' }))).toBe('[]');
    expect(snapshot(s)).toMatchObject({ ended: true, entered: false });
    const dead = VeyraGroupCallSession.fromState(ROOM, CALL, ME, 'D', 'S', JSON.stringify({ 'm.terminated': true }), '@o:hs', 12);
    expect(kinds(dead.enter(T0))).toEqual(['ended']);
  });

  it('a freed session answers nothing', () => {
    const s = fresh();
    s.free();
    for (const out of [s.drainPending(), s.enter(T0), s.poll(T0), s.onMemberState('@b:hs', member(device('B', T0 + 1)), T0), s.leave()]) expect(out).toBe('[]');
  });
});

describe('hostile room state', () => {
  it('never throws, always answers a list, and counts at most the senders plus the user', () => {
    const jsonish = fc.oneof(
      fc.string(),
      fc.json(),
      fc.record({ 'm.calls': fc.array(fc.record({ 'm.call_id': fc.constantFrom(CALL, 'x'), 'm.devices': fc.array(fc.record({ device_id: fc.oneof(fc.string(), fc.integer()), session_id: fc.string(), expires_ts: fc.oneof(fc.integer(), fc.double(), fc.constant(null)) }, { requiredKeys: [] })) }, { requiredKeys: [] })) }).map((v) => JSON.stringify(v)),
    );
    fc.assert(
      fc.property(fc.array(fc.tuple(fc.constantFrom('@a:hs', '@b:hs', ME), jsonish, fc.integer({ min: 0, max: 2 * EXPIRY })), { maxLength: 30 }), fc.boolean(), (events, enterFirst) => {
        const s = adopted();
        if (enterFirst) s.enter(T0);
        for (const [sender, content, dt] of events) {
          expect(Array.isArray(JSON.parse(s.onMemberState(sender, content, T0 + dt)))).toBe(true);
          expect(Array.isArray(JSON.parse(s.onCallState(content)))).toBe(true);
          expect(Array.isArray(JSON.parse(s.poll(T0 + dt)))).toBe(true);
        }
        const count = snapshot(s).participant_user_count;
        expect(count).toBeGreaterThanOrEqual(0);
        expect(count).toBeLessThanOrEqual(3);
      }),
      { numRuns: 200 },
    );
  });

  it('the incremental count agrees with a full recount at every step', () => {
    fc.assert(
      fc.property(fc.array(fc.tuple(fc.integer({ min: 0, max: 9 }), fc.integer({ min: -5, max: 40 }), fc.integer({ min: 0, max: 3 })), { maxLength: 60 }), (steps) => {
        const s = adopted(100);
        s.enter(T0);
        const until = new Map<string, number>();
        let now = T0;
        for (const [user, life, advance] of steps) {
          now += advance;
          const id = `@u${user}:hs`;
          if (life < 0) {
            s.onMemberState(id, JSON.stringify({ 'm.calls': [] }), now);
            until.delete(id);
          } else {
            s.onMemberState(id, member(device('D', now + life)), now);
            until.set(id, now + life);
          }
          s.poll(now);
          const expected = [...until.values()].filter((u) => u > now).length + 1;
          expect(snapshot(s).participant_user_count).toBe(expected);
        }
      }),
      { numRuns: 300 },
    );
  });
});
