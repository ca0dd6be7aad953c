import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import {
  FIRST_PAGE_SIZE,
  INVITES_LIST,
  LIST_REQUIRED_STATE,
  MAX_RANGE_STEP,
  ROOMS_LIST,
  SLIDING_SYNC_FEATURE,
  chooseSyncMode,
  firstSlidingRequest,
  initialLists,
  isSlidingSyncUnsupported,
  nextRangeEnd,
  openRoomSubscription,
  openRoomSubscriptions,
  sameSlidingRequest,
  serverOffersSlidingSync,
  syncStoreKind,
} from './slidingSyncRules';

const offers = { versions: ['v1.11'], unstable_features: { [SLIDING_SYNC_FEATURE]: true } };
const lacks = { versions: ['v1.11'], unstable_features: { 'org.matrix.msc3575': true } };
const disabled = { versions: ['v1.11'], unstable_features: { [SLIDING_SYNC_FEATURE]: false } };

describe('which sync a start uses', () => {
  it.each([
    { name: 'setting off, server offers it', enabled: false, refused: false, versions: offers, mode: 'classic' },
    { name: 'setting on, server offers it', enabled: true, refused: false, versions: offers, mode: 'sliding' },
    { name: 'setting on, the messenger-shaped versions offer it', enabled: true, refused: false, versions: { versions: [], unstableFeatures: { [SLIDING_SYNC_FEATURE]: true } }, mode: 'sliding' },
    { name: 'setting on, server advertises only the old proxy flag', enabled: true, refused: false, versions: lacks, mode: 'classic' },
    { name: 'setting on, server advertises it as off', enabled: true, refused: false, versions: disabled, mode: 'classic' },
    { name: 'setting on, versions without unstable features', enabled: true, refused: false, versions: { versions: ['v1.1'] }, mode: 'classic' },
    { name: 'setting on, versions unknown: tried, the fallback covers a refusal', enabled: true, refused: false, versions: null, mode: 'sliding' },
    { name: 'setting on, this server refused it before', enabled: true, refused: true, versions: offers, mode: 'classic' },
    { name: 'setting off, versions unknown', enabled: false, refused: false, versions: null, mode: 'classic' },
  ] as const)('$name → $mode', ({ enabled, refused, versions, mode }) => {
    expect(chooseSyncMode({ enabled, refused, versions })).toBe(mode);
  });

  it.each([
    { enabled: false, refused: false, kind: 'indexeddb' },
    { enabled: true, refused: false, kind: 'memory' },
    { enabled: true, refused: true, kind: 'indexeddb' },
    { enabled: false, refused: true, kind: 'indexeddb' },
  ] as const)('sync state with the setting $enabled and a refusal $refused lives in $kind', ({ enabled, refused, kind }) => {
    expect(syncStoreKind(enabled, refused)).toBe(kind);
  });

  it('the switch is offered only when the server advertises the feature as on', () => {
    expect(serverOffersSlidingSync(offers)).toBe(true);
    for (const versions of [lacks, disabled, null, undefined, { versions: [] }]) expect(serverOffersSlidingSync(versions)).toBe(false);
  });

  it.each([
    { name: '404 from Synapse', error: { httpStatus: 404, errcode: 'M_UNRECOGNIZED' }, unsupported: true },
    { name: '404 without a body', error: { httpStatus: 404 }, unsupported: true },
    { name: 'M_UNRECOGNIZED with 405', error: { httpStatus: 405, errcode: 'M_UNRECOGNIZED' }, unsupported: true },
    { name: 'M_UNRECOGNIZED in the body only', error: { httpStatus: 400, data: { errcode: 'M_UNRECOGNIZED' } }, unsupported: true },
    { name: 'an expired position (400)', error: { httpStatus: 400, errcode: 'M_UNKNOWN_POS' }, unsupported: false },
    { name: 'rate limited', error: { httpStatus: 429, errcode: 'M_LIMIT_EXCEEDED' }, unsupported: false },
    { name: 'server error', error: { httpStatus: 500, errcode: 'M_UNKNOWN' }, unsupported: false },
    { name: 'token gone', error: { httpStatus: 401, errcode: 'M_UNKNOWN_TOKEN' }, unsupported: false },
    { name: 'network failure', error: new TypeError('Failed to fetch'), unsupported: false },
    { name: 'nothing', error: undefined, unsupported: false },
  ])('a failed first request: $name → unsupported $unsupported', ({ error, unsupported }) => {
    expect(isSlidingSyncUnsupported(error)).toBe(unsupported);
  });
});

describe('how the list range grows', () => {
  it.each([
    { end: 19, count: 5000, next: 39 },
    { end: 39, count: 5000, next: 79 },
    { end: 159, count: 5000, next: 319 },
    { end: 319, count: 5000, next: 569 },
    { end: 1279, count: 5000, next: 1529 },
    { end: 4819, count: 5000, next: 4999 },
    { end: 4999, count: 5000, next: null },
    { end: 19, count: 20, next: null },
    { end: 19, count: 7, next: null },
    { end: 19, count: 21, next: 20 },
    { end: 19, count: 0, next: null },
    { end: -1, count: 3, next: 2 },
    { end: 19, count: Number.NaN, next: null },
  ])('after [0, $end] of $count rooms → $next', ({ end, count, next }) => {
    expect(nextRangeEnd(end, count)).toBe(next);
  });

  it('covers every room in a few requests, each adding at most the step', () => {
    fc.assert(
      fc.property(fc.integer({ min: 0, max: 200_000 }), (count) => {
        let end = FIRST_PAGE_SIZE - 1;
        let requests = 1;
        for (let next = nextRangeEnd(end, count); next !== null; next = nextRangeEnd(end, count)) {
          expect(next).toBeGreaterThan(end);
          expect(next - end).toBeLessThanOrEqual(MAX_RANGE_STEP);
          end = next;
          requests++;
        }
        expect(end).toBeGreaterThanOrEqual(count - 1);
        expect(requests).toBeLessThanOrEqual(7 + Math.ceil(count / MAX_RANGE_STEP));
      }),
    );
    // 5,000 rooms: 20, 40, 80, 160, 320, then 250 more each time (570, 820, … 4,820), 5,000.
    let end = FIRST_PAGE_SIZE - 1;
    let requests = 1;
    for (let next = nextRangeEnd(end, 5000); next !== null; next = nextRangeEnd(end, 5000)) [end, requests] = [next, requests + 1];
    expect(requests).toBe(24);
  });
});

describe('what the requests ask for', () => {
  it('two lists, joined rooms and invites, the first screen of each, most recent first, one event per room', () => {
    const lists = initialLists();
    expect([...lists.keys()]).toEqual([ROOMS_LIST, INVITES_LIST]);
    expect(lists.get(ROOMS_LIST)).toEqual({
      ranges: [[0, 19]],
      sort: ['by_recency'],
      timeline_limit: 1,
      required_state: LIST_REQUIRED_STATE.map(([type, key]) => [type, key]),
      filters: { is_invite: false },
    });
    expect(lists.get(INVITES_LIST)?.filters).toEqual({ is_invite: true });
    // Each call gives lists of its own: the library changes ranges in place.
    expect(initialLists().get(ROOMS_LIST)?.ranges).not.toBe(lists.get(ROOMS_LIST)?.ranges);
  });

  it('the list state holds what a row reads, with the own membership and lazily the senders', () => {
    const state = LIST_REQUIRED_STATE.map(([type, key]) => `${type}|${key}`);
    for (const needed of [
      'm.room.name|',
      'm.room.avatar|',
      'm.room.encryption|',
      'm.room.create|',
      'm.room.member|$ME',
      'm.room.member|$LAZY',
      'm.room.power_levels|',
      'm.room.topic|',
      'm.room.canonical_alias|',
      'io.veyra.room.auto_delete|',
    ])
      expect(state).toContain(needed);
    expect(state).not.toContain('*|*');
  });

  it('the open room gets all its state and a real timeline; no open room, no subscription', () => {
    expect(openRoomSubscription()).toEqual({ timeline_limit: 30, required_state: [['*', '*']] });
    expect([...openRoomSubscriptions('!a:hs')]).toEqual(['!a:hs']);
    expect(openRoomSubscriptions(null).size).toBe(0);
    expect(openRoomSubscriptions('').size).toBe(0);
  });
});

describe('whether an early first request fits the one the start makes', () => {
  const first = firstSlidingRequest('!open:hs.example', 30_000);

  it.each([
    { name: 'the same request', other: firstSlidingRequest('!open:hs.example', 30_000), same: true },
    { name: 'keys in another order, absent fields left out', other: { extensions: first.extensions, clientTimeout: first.clientTimeout, timeout: first.timeout, pos: undefined, room_subscriptions: first.room_subscriptions, lists: first.lists }, same: true },
    { name: 'another open room', other: firstSlidingRequest('!other:hs.example', 30_000), same: false },
    { name: 'no open room', other: firstSlidingRequest(null, 30_000), same: false },
    { name: 'a position (not a first request)', other: { ...first, pos: '7' }, same: false },
    { name: 'another wait', other: firstSlidingRequest('!open:hs.example', 5_000), same: false },
    { name: 'a list range grown', other: { ...first, lists: { ...first.lists, rooms: { ...first.lists!.rooms, ranges: [[0, 39]] } } }, same: false },
    { name: 'an extension missing', other: { ...first, extensions: { ...first.extensions, e2ee: undefined } }, same: false },
  ])('$name → $same', ({ other, same }) => {
    expect(sameSlidingRequest(first, other)).toBe(same);
    expect(sameSlidingRequest(other, first)).toBe(same);
  });

  it('any request fits a copy of itself made through JSON, whatever its keys', () => {
    const json = fc.jsonValue();
    fc.assert(
      fc.property(fc.dictionary(fc.string(), json), (body) => {
        expect(sameSlidingRequest(body, JSON.parse(JSON.stringify(body)))).toBe(true);
      }),
    );
  });
});
