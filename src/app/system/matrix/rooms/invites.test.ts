import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DMRoomMap } from '../direct/dmRoomMap';
import { groupNameFromDirectChat, inviteIntoRoom } from '../direct/directChats';
import { ME, makeClient, makeRoom, setAccountData } from '../testing/fixtures';
import { acceptInvite, declineInvite, inviterOf } from './invites';

const BOB = '@bob:hs';
const CAROL = '@carol:hs';

beforeEach(() => vi.spyOn(console, 'warn').mockImplementation(() => {}));
afterEach(() => {
  DMRoomMap.stopShared();
  vi.restoreAllMocks();
});

async function invited(isDirect: boolean) {
  const client = makeClient();
  const room = await makeRoom(client, {
    myMembership: 'invite',
    members: [{ userId: ME, membership: 'invite', isDirect, sender: BOB }, { userId: BOB }],
  });
  return { client, room };
}

describe('invite rows', () => {
  it('the inviter is the sender of the invite, direct or not', async () => {
    expect(inviterOf((await invited(true)).room)).toBe(BOB);
    expect(inviterOf((await invited(false)).room)).toBe(BOB);
  });

  it('accepting a direct invite joins and marks it; a failed marker write does not fail the join', async () => {
    const { client, room } = await invited(true);
    const join = vi.spyOn(client, 'joinRoom').mockResolvedValue(room);
    const write = vi.spyOn(client, 'setAccountData').mockRejectedValue(new Error('offline'));
    expect(await acceptInvite(client, room)).toBe(room.roomId);
    expect(join).toHaveBeenCalledWith(room.roomId);
    expect(write).toHaveBeenCalledWith('m.direct', { [BOB]: [room.roomId] });
  });

  it('accepting a group invite writes no marker', async () => {
    const { client, room } = await invited(false);
    vi.spyOn(client, 'joinRoom').mockResolvedValue(room);
    const write = vi.spyOn(client, 'setAccountData');
    await acceptInvite(client, room);
    expect(write).not.toHaveBeenCalled();
  });

  it('"Decline and block" leaves and adds the inviter to the ignored users once', async () => {
    const { client, room } = await invited(true);
    const leave = vi.spyOn(client, 'leave').mockResolvedValue({});
    const ignore = vi.spyOn(client, 'setIgnoredUsers').mockResolvedValue({});
    vi.spyOn(client, 'getIgnoredUsers').mockReturnValueOnce(['@spam:hs']).mockReturnValueOnce(['@spam:hs', BOB]);
    await declineInvite(client, room.roomId, BOB);
    await declineInvite(client, room.roomId, BOB);
    expect(leave).toHaveBeenCalledTimes(2);
    expect(ignore).toHaveBeenCalledTimes(1);
    expect(ignore).toHaveBeenCalledWith(['@spam:hs', BOB]);
  });
});

describe('inviting a third person into a direct chat', () => {
  it('names it after its two members, invites, and removes it from m.direct', async () => {
    const client = makeClient();
    const room = await makeRoom(client, { myMembership: 'join', members: [{ userId: ME, displayname: 'Me Myself' }, { userId: BOB }] });
    setAccountData(client, 'm.direct', { [BOB]: [room.roomId], other: 'kept' });
    DMRoomMap.makeShared(client);
    const order: string[] = [];
    vi.spyOn(client, 'setRoomName').mockImplementation(async (_id, name) => (order.push(`name ${name}`), { event_id: '$n' }));
    vi.spyOn(client, 'invite').mockImplementation(async (_id, user) => (order.push(`invite ${user}`), {}));
    vi.spyOn(client, 'setAccountData').mockImplementation(async (_type, content) => (order.push(`m.direct ${JSON.stringify(content)}`), {}));
    await inviteIntoRoom(client, room.roomId, CAROL);
    expect(order).toEqual(['name Me Myself and bob', `invite ${CAROL}`, `m.direct {"${BOB}":[],"other":"kept"}`]);
  });

  it('a group is only invited into; a failed naming does not stop the invite', async () => {
    const client = makeClient();
    const group = await makeRoom(client, { myMembership: 'join', name: 'Team', members: [{ userId: ME }, { userId: BOB }, { userId: CAROL }] });
    DMRoomMap.makeShared(client);
    const invite = vi.spyOn(client, 'invite').mockResolvedValue({});
    const write = vi.spyOn(client, 'setAccountData');
    await inviteIntoRoom(client, group.roomId, '@dave:hs');
    expect(invite).toHaveBeenCalledTimes(1);
    expect(write).not.toHaveBeenCalled();

    const dm = await makeRoom(client, { myMembership: 'join', members: [{ userId: ME }, { userId: BOB }] });
    setAccountData(client, 'm.direct', { [BOB]: [dm.roomId] });
    vi.spyOn(client, 'setRoomName').mockRejectedValue(new Error('forbidden'));
    vi.spyOn(client, 'setAccountData').mockResolvedValue({});
    await inviteIntoRoom(client, dm.roomId, CAROL);
    expect(invite).toHaveBeenCalledTimes(2);
  });

  it.each([
    [[{ userId: '@alice:hs', name: 'Alice' }, { userId: '@bob:hs', name: '@bob:hs' }, { userId: '@c:hs', name: 'C' }], 'Alice and bob'],
    [[{ userId: '@alice:hs' }, { userId: '@bob:hs', name: '' }], 'alice and bob'],
    [[{ userId: '@alice:hs', name: 'Alice' }], undefined],
  ])('group name of %o → %s', (members, name) => {
    expect(groupNameFromDirectChat(members)).toBe(name);
  });
});
