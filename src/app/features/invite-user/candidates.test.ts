import { afterEach, describe, expect, it } from 'vitest';
import { DMRoomMap } from '../../system/matrix';
import { ME, makeClient, makeRoom, setAccountData } from '../../system/matrix/testing/fixtures';
import { roomIdLists } from '../../system/state/rooms';
import { inviteCandidates } from './InviteUserPanel';

let unbind: (() => void) | undefined;
afterEach(() => {
  unbind?.();
  DMRoomMap.stopShared();
});

describe('people suggested for an invitation', () => {
  it('are the partners of joined direct chats who are not in the room yet', async () => {
    const client = makeClient();
    await makeRoom(client, { id: '!bob:hs', myMembership: 'join', members: [{ userId: ME }, { userId: '@bob:hs' }] });
    await makeRoom(client, { id: '!carol:hs', myMembership: 'join', members: [{ userId: ME }, { userId: '@carol:hs' }] });
    await makeRoom(client, { id: '!left:hs', myMembership: 'leave', members: [{ userId: ME, membership: 'leave' }, { userId: '@dave:hs' }] });
    await makeRoom(client, { id: '!group:hs', myMembership: 'join', name: 'Group', members: [{ userId: ME }, { userId: '@carol:hs' }, { userId: '@erin:hs', membership: 'invite' }] });
    setAccountData(client, 'm.direct', { '@bob:hs': ['!bob:hs'], '@carol:hs': ['!carol:hs'], '@dave:hs': ['!left:hs'], [ME]: ['!bob:hs'] });
    DMRoomMap.makeShared(client);
    unbind = roomIdLists.bind(client);

    expect(inviteCandidates(client, '!group:hs').sort()).toEqual(['@bob:hs']);
  });
});
