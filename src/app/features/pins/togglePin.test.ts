import { describe, expect, it } from 'vitest';
import { ME, makeClient, makeRoom } from '../../system/matrix/testing/fixtures';
import { currentPinned, togglePin } from './usePinMessage';

/** A client whose state PUTs are recorded; the room's state is not changed by them (no sync here). */
function recordingClient() {
  const sent: unknown[] = [];
  let n = 0;
  const fetchFn = (async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = String(input instanceof Request ? input.url : input);
    if (init?.method === 'PUT' && url.includes('/state/m.room.pinned_events')) {
      sent.push(JSON.parse(String(init.body)));
      return new Response(JSON.stringify({ event_id: `$sent${++n}` }), { status: 200, headers: { 'content-type': 'application/json' } });
    }
    return new Response(JSON.stringify({ errcode: 'M_UNRECOGNIZED' }), { status: 404 });
  }) as typeof fetch;
  return { client: makeClient({ fetchFn }), sent };
}

describe('toggling pins against a room', () => {
  it('quick toggles before any sync build on each other, and a member without the level sends nothing', async () => {
    const { client, sent } = recordingClient();
    const room = await makeRoom(client, {
      id: '!p:hs',
      myMembership: 'join',
      members: [{ userId: ME }],
      state: [
        { type: 'm.room.pinned_events', content: { pinned: ['$old'] }, id: '$state0' },
        { type: 'm.room.power_levels', content: { users: { [ME]: 50 } } },
      ],
    });
    await Promise.all([togglePin(client, room, '$a'), togglePin(client, room, '$b'), togglePin(client, room, '$old')]);
    expect(sent).toEqual([{ pinned: ['$old', '$a'] }, { pinned: ['$old', '$a', '$b'] }, { pinned: ['$a', '$b'] }]);
    expect(currentPinned(room)).toEqual(['$a', '$b']);

    const other = recordingClient();
    const locked = await makeRoom(other.client, {
      id: '!q:hs',
      myMembership: 'join',
      state: [{ type: 'm.room.power_levels', content: { users: {}, state_default: 50 } }],
    });
    await togglePin(other.client, locked, '$a');
    expect(other.sent).toEqual([]);
  });
});
