import { describe, expect, it, vi } from 'vitest';
import { makeClient, makeRoom, messageEvent, routedFetch } from '../../system/matrix/testing/fixtures';
import { loadThreadEvents } from './useThreadTimeline';

const ROOM = '!r:hs';
const reply = (id: string, ts: number, body: string) => ({
  type: 'm.room.message',
  event_id: id,
  sender: '@bob:hs',
  room_id: ROOM,
  origin_server_ts: ts,
  content: { msgtype: 'm.text', body, 'm.relates_to': { rel_type: 'm.thread', event_id: '$root', is_falling_back: true } },
});
const rootJson = { type: 'm.room.message', event_id: '$root', sender: '@alice:hs', room_id: ROOM, origin_server_ts: 10, content: { msgtype: 'm.text', body: 'root' } };

describe('loading one thread', () => {
  it('shows the replies of the server\'s first page even when none is loaded locally, oldest first', async () => {
    const { fetchFn, calls } = routedFetch({
      '/relations/': () => ({ chunk: [reply('$r2', 30, 'second'), reply('$r1', 20, 'first')] }),
      '/event/': () => rootJson,
    });
    const client = makeClient({ fetchFn });
    const room = await makeRoom(client, { id: ROOM, myMembership: 'join', timeline: [messageEvent(ROOM, { id: '$root', sender: '@alice:hs', ts: 10, body: 'root' })] });
    const events = await loadThreadEvents(client, room, '$root');
    expect(events.map((ev) => ev.getId())).toEqual(['$root', '$r1', '$r2']);
    expect(calls.some((path) => /\/relations\/(%24|\$)root\/m\.thread$/.test(path))).toBe(true);
  });

  it('a root that is not loaded comes with the server\'s answer', async () => {
    const { fetchFn } = routedFetch({
      '/relations/': () => ({ chunk: [reply('$r1', 20, 'first')] }),
      '/event/': () => rootJson,
    });
    const client = makeClient({ fetchFn });
    const room = await makeRoom(client, { id: ROOM, myMembership: 'join' });
    const events = await loadThreadEvents(client, room, '$root');
    expect(events.map((ev) => ev.getId())).toEqual(['$root', '$r1']);
  });

  it('a failed relations request falls back to what is known locally', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { fetchFn } = routedFetch({
      '/relations/': () => new Response(JSON.stringify({ errcode: 'M_UNKNOWN' }), { status: 500 }),
      '/event/': () => rootJson,
    });
    const client = makeClient({ fetchFn });
    const room = await makeRoom(client, { id: ROOM, myMembership: 'join', timeline: [messageEvent(ROOM, { id: '$root', sender: '@alice:hs', ts: 10, body: 'root' })] });
    const events = await loadThreadEvents(client, room, '$root');
    expect(events.map((ev) => ev.getId())).toEqual(['$root']);
    expect(warn).toHaveBeenCalledWith('[Threads] Thread relations fetch failed', expect.anything());
    warn.mockRestore();
  });
});
