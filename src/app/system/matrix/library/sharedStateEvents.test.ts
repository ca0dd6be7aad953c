/** @vitest-environment jsdom */
import { ClientEvent, EventType, MatrixEvent, SyncState, createClient, type IEvent, type MatrixClient } from 'matrix-js-sdk';
import { afterEach, describe, expect, it } from 'vitest';
import { shareStateEventsWithTimeline, shareTimelineStateEvents } from './sharedStateEvents';

const ROOM = '!r:hs.example';
const ME = '@me:hs.example';

const raw = (id: string, type: string, content: Record<string, unknown>, extra: Partial<IEvent> = {}): Partial<IEvent> => ({
  event_id: id,
  type,
  sender: ME,
  origin_server_ts: 1000,
  content,
  room_id: ROOM,
  ...extra,
});
const ev = (e: Partial<IEvent>) => new MatrixEvent(structuredClone(e));

describe('state events of the timeline, kept once', () => {
  const name = raw('$name', 'm.room.name', { name: 'Plans' }, { state_key: '', unsigned: { age: 10 } });
  it.each([
    { case: 'the same event', state: name, timeline: name, shared: true },
    { case: 'only its age differs', state: { ...name, unsigned: { age: 99 } }, timeline: name, shared: true },
    // The stored sync rolls a state back to the start of the timeline under the same id.
    { case: 'the same id with other content', state: { ...name, content: { name: 'Old plans' } }, timeline: name, shared: false },
    { case: 'other unsigned data', state: { ...name, unsigned: { age: 1, prev_content: { name: 'x' } } }, timeline: name, shared: false },
    { case: 'another sender', state: { ...name, sender: '@you:hs.example' }, timeline: name, shared: false },
    { case: 'another event', state: { ...name, event_id: '$other' }, timeline: name, shared: false },
    { case: 'a message with the same id is not state', state: name, timeline: raw('$name', 'm.room.message', { body: 'hi' }), shared: false },
  ])('$case: shared $shared', ({ state, timeline, shared }) => {
    const stateAfter = [ev(raw('$create', 'm.room.create', {}, { state_key: '' })), ev(state)];
    const fromTimeline = [ev(raw('$m', 'm.room.message', { body: 'hi' })), ev(timeline)];
    const before = stateAfter[1];
    expect(shareTimelineStateEvents(stateAfter, fromTimeline)).toBe(shared ? 1 : 0);
    expect(stateAfter[1]).toBe(shared ? fromTimeline[1] : before);
    expect(stateAfter).toHaveLength(2);
  });

  it('encrypted events and local echoes keep their own object', () => {
    const encrypted = raw('$e', 'm.room.encrypted', { algorithm: 'm.megolm.v1.aes-sha2', ciphertext: 'x' }, { state_key: '' });
    const echo = ev(name);
    echo.setStatus('sending' as never);
    const stateAfter = [ev(encrypted), ev(name)];
    expect(shareTimelineStateEvents(stateAfter, [ev(encrypted), echo])).toBe(0);
  });
});

const json = (body: unknown) => new Response(JSON.stringify(body), { status: 200, headers: { 'content-type': 'application/json' } });
const stateEv = (id: string, type: string, stateKey: string, content: Record<string, unknown>, ts: number) => ({ event_id: id, type, state_key: stateKey, sender: ME, origin_server_ts: ts, content, unsigned: { age: 5 } });
const msg = (id: string, body: string, ts: number) => ({ event_id: id, type: 'm.room.message', sender: ME, origin_server_ts: ts, content: { msgtype: 'm.text', body }, unsigned: { age: 5 } });

const clients: MatrixClient[] = [];
afterEach(() => {
  for (const client of clients.splice(0)) client.stopClient();
});

describe("the library's sync with the state after the timeline", () => {
  it('keeps one object per state event, and the room still reads, renames and scrolls back', async () => {
    shareStateEventsWithTimeline();
    const create = stateEv('$create', 'm.room.create', '', { creator: ME, room_version: '10' }, 1);
    const member = stateEv('$member', 'm.room.member', ME, { membership: 'join', displayname: 'Me' }, 2);
    const topic = stateEv('$topic', 'm.room.topic', '', { topic: 'Older topic' }, 3);
    const named = stateEv('$name', 'm.room.name', '', { name: 'Plans' }, 4);
    const renamed = stateEv('$rename', 'm.room.name', '', { name: 'New plans' }, 20);
    const syncs = [
      {
        next_batch: 's1',
        rooms: {
          join: {
            [ROOM]: {
              state: { events: [] },
              'org.matrix.msc4222.state_after': { events: [create, member, topic, named] },
              timeline: { events: [member, named, msg('$m1', 'hello', 5)], limited: true, prev_batch: 'p1' },
            },
          },
        },
      },
      { next_batch: 's2', rooms: { join: { [ROOM]: { 'org.matrix.msc4222.state_after': { events: [renamed] }, timeline: { events: [renamed], limited: false } } } } },
    ];
    let sync = 0;
    const fetchFn = async (input: RequestInfo | URL): Promise<Response> => {
      const url = new URL(typeof input === 'string' || input instanceof URL ? input : input.url);
      if (url.pathname === '/_matrix/client/versions') return json({ versions: ['v1.11'], unstable_features: {} });
      if (url.pathname.endsWith('/pushrules/')) return json({ global: {} });
      if (url.pathname.endsWith('/filter')) return json({ filter_id: '1' });
      if (url.pathname.endsWith('/messages')) return json({ chunk: [msg('$m0', 'before', 4), create], start: 'p1', end: 'p0', state: [] });
      if (url.pathname.endsWith('/sync')) {
        const answer = syncs[sync++];
        if (answer) return json(answer);
        return new Promise(() => undefined);
      }
      return new Response(JSON.stringify({ errcode: 'M_UNRECOGNIZED' }), { status: 404 });
    };
    const client = createClient({ baseUrl: 'https://hs.example', userId: ME, deviceId: 'DEV', accessToken: 't', fetchFn: fetchFn as typeof fetch });
    clients.push(client);
    const prepared = new Promise<void>((resolve) => client.on(ClientEvent.Sync, (state: SyncState) => state === SyncState.Prepared && resolve()));
    await client.startClient({ initialSyncLimit: 3, lazyLoadMembers: true });
    await prepared;

    const room = client.getRoom(ROOM)!;
    const timeline = room.getLiveTimeline();
    const inTimeline = (id: string) => timeline.getEvents().find((e) => e.getId() === id);
    // The state and the timeline hold the same object for each state event of the timeline.
    expect(room.currentState.getStateEvents(EventType.RoomName, '')).toBe(inTimeline('$name'));
    expect(room.currentState.getStateEvents(EventType.RoomMember, ME)).toBe(inTimeline('$member'));
    expect(room.name).toBe('Plans');
    expect(room.currentState.getStateEvents(EventType.RoomTopic, '')?.getContent().topic).toBe('Older topic');
    expect(room.getMember(ME)?.name).toBe('Me');

    // A rename after the start still changes the state.
    await expect.poll(() => room.name).toBe('New plans');
    expect(room.currentState.getStateEvents(EventType.RoomName, '')).toBe(inTimeline('$rename'));

    // Scrolling back adds the older events in front and leaves the current state alone.
    await client.scrollback(room, 10);
    expect(timeline.getEvents().map((e) => e.getId())).toEqual(['$create', '$m0', '$member', '$name', '$m1', '$rename']);
    expect(room.name).toBe('New plans');
    expect(room.currentState.getStateEvents(EventType.RoomName, '')?.getContent().name).toBe('New plans');
  });
});
