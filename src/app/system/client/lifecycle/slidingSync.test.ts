// The sliding start against a scripted homeserver: the real library client,
// only the network replaced.
import { ClientEvent, SyncState, createClient, type MatrixClient } from 'matrix-js-sdk';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { quietMatrixSdkLogs } from '../../matrix/testing/quietSdk';
import { hasSyncPosition, sendFirstSlidingRequestEarly, startSlidingSync, type OpenRoomSource } from './slidingSync';
import { SLIDING_SYNC_FEATURE } from './slidingSyncRules';
import { sendSlidingRequestAtBoot } from './slidingSyncEarly';
import { SLIDING_SYNC_SETTING_KEY } from './slidingSyncSetting';

quietMatrixSdkLogs();

const HS = 'https://hs.example';
const USER = '@me:hs.example';

interface SlidingBody {
  lists?: Record<string, { ranges: number[][] }>;
  room_subscriptions?: Record<string, { timeline_limit?: number }>;
}

type SlidingAnswer = (body: SlidingBody, index: number) => { status: number; body: unknown } | 'hold' | 'unreachable';

const json = (status: number, body: unknown) => new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } });

function roomData(name: string, ts: number) {
  return {
    name,
    initial: true,
    required_state: [{ type: 'm.room.create', state_key: '', sender: USER, event_id: `$c-${name}`, origin_server_ts: ts, content: { creator: USER } }],
    timeline: [{ type: 'm.room.message', sender: USER, event_id: `$m-${name}`, origin_server_ts: ts, content: { msgtype: 'm.text', body: `hello ${name}` } }],
    joined_count: 1,
    bump_stamp: ts,
  };
}

function scriptedServer(sliding: SlidingAnswer) {
  const slidingBodies: SlidingBody[] = [];
  const classicSyncs: string[] = [];
  const fetchFn = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = new URL(String(input));
    const path = url.pathname;
    if (path.endsWith('/versions')) return json(200, { versions: ['v1.11'], unstable_features: { [SLIDING_SYNC_FEATURE]: true } });
    if (path.includes('/org.matrix.simplified_msc3575/sync')) {
      const body = JSON.parse(String(init?.body ?? '{}')) as SlidingBody;
      slidingBodies.push(body);
      const answer = sliding(body, slidingBodies.length - 1);
      if (answer === 'unreachable') throw new TypeError('Failed to fetch');
      if (answer === 'hold') {
        return new Promise<Response>((_, reject) => {
          const signal = init?.signal;
          const abort = () => reject(Object.assign(new Error('aborted'), { name: 'AbortError' }));
          if (signal?.aborted) abort();
          signal?.addEventListener('abort', abort);
        });
      }
      return json(answer.status, answer.body);
    }
    if (path.endsWith('/v3/sync')) {
      classicSyncs.push(url.search);
      if (url.searchParams.has('since')) return new Promise<Response>(() => undefined);
      return json(200, {
        next_batch: 's1',
        rooms: {
          join: {
            '!classic:hs.example': {
              state: { events: [{ type: 'm.room.name', state_key: '', sender: USER, event_id: '$n', origin_server_ts: 1, content: { name: 'From classic' } }] },
              timeline: { events: [], limited: false },
            },
          },
        },
      });
    }
    if (path.includes('/filter')) return json(200, { filter_id: '1' });
    if (path.includes('/pushrules')) return json(200, { global: {} });
    return json(200, {});
  });
  return { fetchFn, slidingBodies, classicSyncs };
}

const clients: MatrixClient[] = [];
afterEach(() => {
  for (const client of clients.splice(0)) client.stopClient();
});

function makeClient(fetchFn: typeof fetch): { client: MatrixClient; states: string[] } {
  const client = createClient({ baseUrl: HS, userId: USER, deviceId: 'DEV', accessToken: 'token', fetchFn });
  clients.push(client);
  const states: string[] = [];
  client.on(ClientEvent.Sync, (state) => states.push(state));
  return { client, states };
}

const OPTS = { lazyLoadMembers: true, initialSyncLimit: 20, threadSupport: true };

describe('a sliding start', () => {
  it('a server that answers the first request as unknown gets the classic sync, with no sync error on the way', async () => {
    const server = scriptedServer(() => ({ status: 404, body: { errcode: 'M_UNRECOGNIZED', error: 'Unrecognized request' } }));
    const { client, states } = makeClient(server.fetchFn as unknown as typeof fetch);
    const onRefused = vi.fn();
    const run = await startSlidingSync(client, OPTS, { onRefused });
    expect(await run.settled).toBe('classic');
    await vi.waitFor(() => expect(client.getRoom('!classic:hs.example')?.name).toBe('From classic'));
    expect(onRefused).toHaveBeenCalledTimes(1);
    expect(server.slidingBodies).toHaveLength(1);
    expect(server.classicSyncs.length).toBeGreaterThanOrEqual(1);
    expect(states).not.toContain(SyncState.Error);
    expect(states).not.toContain(SyncState.Reconnecting);
    expect(states).toContain(SyncState.Prepared);
    expect(client.getSyncState()).not.toBeNull();
  });

  it.each([
    { name: 'a rate limit', status: 429, body: { errcode: 'M_LIMIT_EXCEEDED', retry_after_ms: 10 } },
    { name: 'a server error', status: 500, body: { errcode: 'M_UNKNOWN' } },
  ])('$name on the first request is no refusal: sliding sync keeps trying', async ({ status, body }) => {
    const server = scriptedServer((_, index) => (index === 0 ? { status, body } : 'hold'));
    const { client } = makeClient(server.fetchFn as unknown as typeof fetch);
    const onRefused = vi.fn();
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    try {
      await startSlidingSync(client, OPTS, { onRefused });
      await vi.waitFor(() => expect(server.slidingBodies).toHaveLength(1));
      await vi.advanceTimersByTimeAsync(6000);
      await vi.waitFor(() => expect(server.slidingBodies).toHaveLength(2));
    } finally {
      vi.useRealTimers();
    }
    expect(onRefused).not.toHaveBeenCalled();
    expect(server.classicSyncs).toHaveLength(0);
  });

  it('a server out of reach shows as reconnecting, and the next answer as syncing; the client holds a position from its first answer', async () => {
    const answer = (index: number) => ({ status: 200, body: { pos: String(index + 1), lists: { rooms: { count: 1 }, invites: { count: 0 } }, rooms: index === 0 ? { '!a:hs.example': roomData('A', 1) } : {}, extensions: {} } });
    const server = scriptedServer((_, index) => (index === 1 ? 'unreachable' : index > 2 ? 'hold' : answer(index)));
    const { client, states } = makeClient(server.fetchFn as unknown as typeof fetch);
    expect(hasSyncPosition(client)).toBe(false);
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    try {
      const run = await startSlidingSync(client, OPTS);
      expect(await run.settled).toBe('sliding');
      expect(hasSyncPosition(client)).toBe(true);
      await vi.waitFor(() => expect(states).toContain(SyncState.Reconnecting));
      await vi.advanceTimersByTimeAsync(6000);
      await vi.waitFor(() => expect(server.slidingBodies.length).toBeGreaterThanOrEqual(3));
      await vi.waitFor(() => expect(states.at(-1)).toBe(SyncState.Syncing));
    } finally {
      vi.useRealTimers();
    }
    expect(states[0]).toBe(SyncState.Prepared);
    expect(client.getRoom('!a:hs.example')?.name).toBe('A');
  });

  it('shows the first page at once, grows the range until every room is known, and subscribes the open room', async () => {
    const COUNT = 45;
    const server = scriptedServer((body, index) => {
      if (index > 2) return 'hold';
      const [[, end]] = body.lists!.rooms.ranges;
      const from = index === 0 ? 0 : index === 1 ? 20 : 40;
      const rooms = Object.fromEntries(Array.from({ length: end + 1 - from }, (_, i) => [`!r${from + i}:hs.example`, roomData(`Room ${from + i}`, 10_000 - (from + i))]));
      return { status: 200, body: { pos: String(index + 1), lists: { rooms: { count: COUNT }, invites: { count: 0 } }, rooms, extensions: {} } };
    });
    const { client, states } = makeClient(server.fetchFn as unknown as typeof fetch);
    let openRoomListener: (roomId: string | null) => void = () => undefined;
    const openRoom: OpenRoomSource = {
      get: () => '!r3:hs.example',
      subscribe: (listener) => {
        openRoomListener = listener;
        return () => undefined;
      },
    };
    const run = await startSlidingSync(client, OPTS, { openRoom });
    expect(await run.settled).toBe('sliding');
    await vi.waitFor(() => expect(server.slidingBodies.length).toBeGreaterThanOrEqual(4));

    expect(server.slidingBodies.map((body) => body.lists?.rooms.ranges)).toEqual([[[0, 19]], [[0, 39]], [[0, 44]], [[0, 44]]]);
    expect(server.slidingBodies[0].lists?.invites.ranges).toEqual([[0, 19]]);
    // The room shown open at the start is subscribed with the first request, with a real timeline.
    expect(server.slidingBodies[0].room_subscriptions).toEqual({ '!r3:hs.example': expect.objectContaining({ timeline_limit: 30 }) });
    expect(states[0]).toBe(SyncState.Prepared);
    expect(client.getRooms()).toHaveLength(COUNT);
    expect(client.getRoom('!r44:hs.example')?.name).toBe('Room 44');

    // Opening another room subscribes it (and drops the one left) on the next request.
    const before = server.slidingBodies.length;
    openRoomListener('!r40:hs.example');
    await vi.waitFor(() => expect(server.slidingBodies.length).toBeGreaterThan(before));
    const last = server.slidingBodies.at(-1) as SlidingBody & { unsubscribe_rooms?: string[] };
    expect(Object.keys(last.room_subscriptions ?? {})).toEqual(['!r40:hs.example']);
    expect(last.unsubscribe_rooms).toEqual(['!r3:hs.example']);
  });
});

/** A crypto engine that accepts everything, so the library's sliding start asks for the encryption extension as in the app. */
function withCrypto(client: MatrixClient): { dirtyMarked: () => number } {
  let dirty = 0;
  const engine = new Proxy(
    { markAllTrackedUsersAsDirty: async () => void dirty++ },
    { get: (target, key) => (key === 'then' ? undefined : ((target as Record<PropertyKey, unknown>)[key] ?? (async () => []))) },
  );
  (client as unknown as { cryptoBackend: unknown }).cryptoBackend = engine;
  return { dirtyMarked: () => dirty };
}

/** The position each sliding request carried, in order. */
const slidingPositions = (fetchFn: ReturnType<typeof scriptedServer>['fetchFn']) =>
  fetchFn.mock.calls.filter(([input]) => String(input).includes('msc3575/sync')).map(([input]) => new URL(String(input)).searchParams.get('pos'));

const openAt = (roomId: string | null): OpenRoomSource => ({ get: () => roomId, subscribe: () => () => undefined });

describe('the first sliding request sent before the start', () => {
  const answerWith = (name: string, pos: string) => ({ status: 200, body: { pos, lists: { rooms: { count: 1 }, invites: { count: 0 } }, rooms: { [`!${name}:hs.example`]: roomData(name, 1) }, extensions: {} } });

  it('is the request the start makes: its answer serves the start, which sends no first request of its own', async () => {
    const server = scriptedServer((_, index) => (index === 0 ? answerWith('Early', '1') : 'hold'));
    const { client, states } = makeClient(server.fetchFn as unknown as typeof fetch);
    const crypto = withCrypto(client);
    sendFirstSlidingRequestEarly(client, { versions: null, openRoomId: '!open:hs.example' });
    await vi.waitFor(() => expect(server.slidingBodies).toHaveLength(1));
    // The answer waits for the start: nothing reaches the client before its crypto engine runs.
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(client.getRooms()).toHaveLength(0);

    const run = await startSlidingSync(client, OPTS, { openRoom: openAt('!open:hs.example') });
    expect(await run.settled).toBe('sliding');
    await vi.waitFor(() => expect(server.slidingBodies).toHaveLength(2));
    expect(client.getRoom('!Early:hs.example')?.name).toBe('Early');
    expect(states[0]).toBe(SyncState.Prepared);
    // The second request continues from the early answer's position: the first was not sent again.
    const second = server.slidingBodies[1] as SlidingBody & { extensions?: Record<string, unknown> };
    expect(second.room_subscriptions).toBeUndefined();
    expect(slidingPositions(server.fetchFn)).toEqual([null, '1']);
    // The library still prepared its crypto engine for a start without a position.
    expect(crypto.dirtyMarked()).toBe(1);
  });

  it('is dropped when the start asks something else (another open room): the start sends its own and only that answer counts', async () => {
    const server = scriptedServer((_, index) => (index === 0 ? answerWith('Early', '1') : index === 1 ? answerWith('Own', '2') : 'hold'));
    const { client } = makeClient(server.fetchFn as unknown as typeof fetch);
    withCrypto(client);
    sendFirstSlidingRequestEarly(client, { versions: null, openRoomId: null });
    await vi.waitFor(() => expect(server.slidingBodies).toHaveLength(1));
    const run = await startSlidingSync(client, OPTS, { openRoom: openAt('!open:hs.example') });
    expect(await run.settled).toBe('sliding');
    expect(server.slidingBodies[1].room_subscriptions).toEqual({ '!open:hs.example': expect.objectContaining({ timeline_limit: 30 }) });
    await vi.waitFor(() => expect(client.getRoom('!Own:hs.example')?.name).toBe('Own'));
    expect(client.getRoom('!Early:hs.example')).toBeNull();
  });

  it('a refusal of the early request is the refusal of the start: the classic sync, one sliding request in all', async () => {
    const server = scriptedServer(() => ({ status: 404, body: { errcode: 'M_UNRECOGNIZED' } }));
    const { client, states } = makeClient(server.fetchFn as unknown as typeof fetch);
    withCrypto(client);
    sendFirstSlidingRequestEarly(client, { versions: null, openRoomId: null });
    const onRefused = vi.fn();
    const run = await startSlidingSync(client, OPTS, { onRefused });
    expect(await run.settled).toBe('classic');
    await vi.waitFor(() => expect(client.getRoom('!classic:hs.example')?.name).toBe('From classic'));
    expect(server.slidingBodies).toHaveLength(1);
    expect(onRefused).toHaveBeenCalledTimes(1);
    expect(states).not.toContain(SyncState.Error);
  });

  it.each([
    { name: 'a server error', answer: { status: 500, body: { errcode: 'M_UNKNOWN' } } },
    { name: 'the server out of reach', answer: 'unreachable' as const },
  ])('after $name the start sends its own request at once, without the pause a failed request gets', async ({ answer }) => {
    const server = scriptedServer((_, index) => (index === 0 ? answer : index === 1 ? answerWith('Own', '1') : 'hold'));
    const { client } = makeClient(server.fetchFn as unknown as typeof fetch);
    withCrypto(client);
    sendFirstSlidingRequestEarly(client, { versions: null, openRoomId: null });
    await vi.waitFor(() => expect(server.slidingBodies).toHaveLength(1));
    // The library's pause after a failure never ends here: the answer must come without it.
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    try {
      const run = await startSlidingSync(client, OPTS);
      expect(await run.settled).toBe('sliding');
      await vi.waitFor(() => expect(client.getRoom('!Own:hs.example')?.name).toBe('Own'));
    } finally {
      vi.useRealTimers();
    }
    // The failed early request, the start's own first request, then the next one from its answer.
    expect(slidingPositions(server.fetchFn).slice(0, 3)).toEqual([null, null, '1']);
  });

  it('the one sent when the page booted with this session serves the start; no second early request goes out', async () => {
    const server = scriptedServer((_, index) => (index === 0 ? answerWith('Boot', '1') : 'hold'));
    const storage = { getItem: (key: string) => (key === SLIDING_SYNC_SETTING_KEY ? JSON.stringify({ enabled: true }) : null), setItem: () => undefined };
    sendSlidingRequestAtBoot({ baseUrl: HS, userId: USER, deviceId: 'DEV', accessToken: 'token' }, { storage, fetchFn: server.fetchFn as unknown as typeof fetch, openRoomId: null });
    const { client } = makeClient(server.fetchFn as unknown as typeof fetch);
    withCrypto(client);
    sendFirstSlidingRequestEarly(client, { versions: null, openRoomId: null });
    const run = await startSlidingSync(client, OPTS);
    expect(await run.settled).toBe('sliding');
    await vi.waitFor(() => expect(client.getRoom('!Boot:hs.example')?.name).toBe('Boot'));
    await vi.waitFor(() => expect(slidingPositions(server.fetchFn)).toEqual([null, '1']));
  });

  it('is not sent when the stored versions lack sliding sync (the start goes the classic way)', () => {
    const server = scriptedServer(() => 'hold');
    const { client } = makeClient(server.fetchFn as unknown as typeof fetch);
    sendFirstSlidingRequestEarly(client, { versions: { versions: ['v1.11'], unstableFeatures: {} }, openRoomId: null });
    expect(server.fetchFn).not.toHaveBeenCalled();
  });
});
