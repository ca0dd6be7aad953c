import { describe, expect, it } from 'vitest';
import { ME, makeClient, makeRoom } from '../../system/matrix/testing/fixtures';
import { listTypingNames } from './typing';

describe('listTypingNames', () => {
  it('lists typing members by name, their localpart when the name is an id, never the current user', async () => {
    const client = makeClient();
    const room = await makeRoom(client, {
      myMembership: 'join',
      members: [
        { userId: ME, displayname: 'Me' },
        { userId: '@bob:hs', displayname: 'Bob' },
        { userId: '@carol:hs' },
        { userId: '@dave:hs', displayname: 'Dave' },
      ],
    });
    for (const id of [ME, '@bob:hs', '@carol:hs']) room.getMember(id)!.typing = true;
    expect(listTypingNames(room, ME, 'Someone')).toEqual(['Bob', 'carol']);
    room.getMember('@bob:hs')!.typing = false;
    expect(listTypingNames(room, ME, 'Someone')).toEqual(['carol']);
  });
});
