import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ME, makeClient, makeRoom, messageEvent, setAccountData } from '../testing/fixtures';
import { findDMForUser, guessDMRoomTargetId, isEffectiveDMRoom, removeRoomFromDirectChats, setDMRoom, startDM } from './directChats';
import { DMRoomMap } from './dmRoomMap';
import { filterValidMDirect, withDirectRoom } from './mDirect';

const BOB = '@bob:hs';
const CAROL = '@carol:hs';

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  DMRoomMap.stopShared();
  vi.restoreAllMocks();
});

describe('filterValidMDirect', () => {
  it.each([
    {
      name: 'keeps the one valid room of a valid user and drops everything else',
      raw: { [BOB]: ['!good:hs', 5, 'not-a-room'], 'not-a-user': ['!x:hs'] },
      content: { [BOB]: ['!good:hs'] },
      valid: false,
    },
    { name: 'accepts clean content', raw: { [BOB]: ['!a:hs'], [CAROL]: ['!b:hs', '!c:hs'] }, content: { [BOB]: ['!a:hs'], [CAROL]: ['!b:hs', '!c:hs'] }, valid: true },
    { name: 'drops a user whose value is not a list', raw: { [BOB]: '!a:hs' }, content: {}, valid: false },
    { name: 'drops a user left without rooms', raw: { [BOB]: [42] }, content: {}, valid: false },
    { name: 'rejects ids that are too short', raw: { '@:a': ['!:a'] }, content: {}, valid: false },
    {
      name: 'accepts room ids without a server part (room version 12)',
      raw: { [BOB]: ['!4BRMI_U3RorKTm4k12IAg_UNTe7-a02Q-3ftCaQho0c', '! spaced'] },
      content: { [BOB]: ['!4BRMI_U3RorKTm4k12IAg_UNTe7-a02Q-3ftCaQho0c'] },
      valid: false,
    },
    { name: 'null', raw: null, content: {}, valid: false },
    { name: 'an array', raw: [[BOB, '!a:hs']], content: {}, valid: false },
    { name: 'a scalar', raw: 'm.direct', content: {}, valid: false },
  ])('$name', ({ raw, content, valid }) => {
    expect(filterValidMDirect(raw)).toEqual({ content, valid });
  });
});

describe('writing m.direct keeps what this client does not understand', () => {
  it.each([
    {
      name: 'marking a room keeps foreign keys, values and items, and moves the room to one user',
      raw: { [BOB]: ['!r:hs', 7], 'x.other.client': { keep: true }, [CAROL]: ['!r:hs'] },
      roomId: '!r:hs',
      userId: CAROL,
      written: { [BOB]: [7], 'x.other.client': { keep: true }, [CAROL]: ['!r:hs'] },
    },
    {
      name: 'unmarking leaves users with an empty list',
      raw: { [BOB]: ['!r:hs'] },
      roomId: '!r:hs',
      userId: null,
      written: { [BOB]: [] },
    },
    {
      name: 'content that is not an object starts a fresh record',
      raw: ['garbage'],
      roomId: '!r:hs',
      userId: BOB,
      written: { [BOB]: ['!r:hs'] },
    },
  ])('$name', async ({ raw, roomId, userId, written }) => {
    expect(withDirectRoom(raw, roomId, userId)).toEqual(written);
    const client = makeClient();
    setAccountData(client, 'm.direct', raw);
    const write = vi.spyOn(client, 'setAccountData').mockResolvedValue({});
    await setDMRoom(client, roomId, userId);
    expect(write).toHaveBeenCalledWith('m.direct', written);
  });

  it('guests never write the marker', async () => {
    const client = makeClient();
    client.setGuest(true);
    const write = vi.spyOn(client, 'setAccountData').mockResolvedValue({});
    await setDMRoom(client, '!r:hs', BOB);
    expect(write).not.toHaveBeenCalled();
  });

  it('removing a room after a DM invite writes only when something changed', async () => {
    const client = makeClient();
    setAccountData(client, 'm.direct', { [BOB]: ['!r:hs', '!s:hs'], odd: 1 });
    const write = vi.spyOn(client, 'setAccountData').mockResolvedValue({});
    expect(await removeRoomFromDirectChats(client, '!other:hs')).toBe(false);
    expect(await removeRoomFromDirectChats(client, '!r:hs')).toBe(true);
    expect(write).toHaveBeenCalledTimes(1);
    expect(write).toHaveBeenCalledWith('m.direct', { [BOB]: ['!s:hs'], odd: 1 });
  });
});

describe('DMRoomMap', () => {
  it('moves a room listed under the own id to its other member, and writes the repair back once', async () => {
    const client = makeClient();
    await makeRoom(client, { id: '!self:hs', myMembership: 'join', members: [{ userId: ME }, { userId: BOB }] });
    await makeRoom(client, { id: '!alone:hs', myMembership: 'join', members: [{ userId: ME }] });
    setAccountData(client, 'm.direct', { [ME]: ['!self:hs', '!alone:hs'], foreign: 'kept' });
    const write = vi.spyOn(client, 'setAccountData').mockResolvedValue({});

    const map = DMRoomMap.makeShared(client);
    expect(map.getDMRoomsForUserId(BOB)).toEqual(['!self:hs']);
    expect(map.getDMRoomsForUserId(ME)).toEqual(['!alone:hs']); // a real self-chat stays
    expect(map.getUserIdForRoomId('!self:hs')).toBe(BOB);
    expect(write).toHaveBeenCalledTimes(1);
    expect(write).toHaveBeenCalledWith('m.direct', { [ME]: ['!alone:hs'], [BOB]: ['!self:hs'], foreign: 'kept' });

    // Another device writes the bad record again: repaired in memory, not written a second time.
    setAccountData(client, 'm.direct', { [ME]: ['!self:hs'] });
    expect(map.getDMRoomsForUserId(BOB)).toEqual(['!self:hs']);
    expect(write).toHaveBeenCalledTimes(1);
  });

  it('follows m.direct changes and tells subscribers', async () => {
    const client = makeClient();
    const map = DMRoomMap.makeShared(client);
    const changed = vi.fn();
    const unsubscribe = DMRoomMap.subscribe(changed);
    setAccountData(client, 'm.direct', { [BOB]: ['!a:hs'], [CAROL]: ['!a:hs', '!b:hs'] });
    expect(changed).toHaveBeenCalledTimes(1);
    expect(map.getUserIdForRoomId('!a:hs')).toBe(CAROL); // listed twice: the last user wins
    expect([...map.getRoomIds()].sort()).toEqual(['!a:hs', '!b:hs']);
    expect(map.getDirectChatUserIds(['!b:hs'])).toEqual([CAROL]);
    unsubscribe();
  });

  it('asking for the shared map before it exists is an error', () => {
    expect(DMRoomMap.hasShared()).toBe(false);
    expect(() => DMRoomMap.shared()).toThrow();
  });
});

describe('isEffectiveDMRoom', () => {
  it.each([
    { name: 'listed in m.direct with 3 joined members: not direct', members: [ME, BOB, CAROL], listed: true, expected: false },
    { name: 'listed in m.direct with 2 members and a name: direct', members: [ME, BOB], listed: true, roomName: 'Chat', expected: true },
    { name: '2 members, no name or alias, no marker: direct', members: [ME, BOB], expected: true },
    { name: '2 members with a name, no marker: not direct', members: [ME, BOB], roomName: 'Project', expected: false },
    { name: '2 members with a canonical alias, no marker: not direct', members: [ME, BOB], alias: '#p:hs', expected: false },
    { name: 'a fresh group of 1 member without a name: not direct', members: [ME], expected: false },
  ])('$name', async ({ members, listed, roomName, alias, expected }) => {
    const client = makeClient();
    const room = await makeRoom(client, { myMembership: 'join', members: members.map((userId) => ({ userId })), name: roomName, canonicalAlias: alias });
    setAccountData(client, 'm.direct', listed ? { [BOB]: [room.roomId] } : {});
    DMRoomMap.makeShared(client);
    expect(isEffectiveDMRoom(room)).toBe(expected);
  });

  it('a named room whose own membership came from a direct invite is direct', async () => {
    const client = makeClient();
    const room = await makeRoom(client, {
      myMembership: 'join',
      name: 'Named',
      members: [
        { userId: BOB },
        { userId: ME, prevContent: { membership: 'invite', is_direct: true }, prevSender: BOB },
      ],
    });
    expect(isEffectiveDMRoom(room, undefined)).toBe(true);
  });
});

describe('guessDMRoomTargetId', () => {
  it('picks the longest-standing joined member, then any member, then oneself', async () => {
    const client = makeClient();
    const joined = await makeRoom(client, {
      members: [{ userId: ME, ts: 1 }, { userId: CAROL, ts: 30 }, { userId: BOB, ts: 20 }, { userId: '@dave:hs', ts: 20 }],
    });
    expect(guessDMRoomTargetId(joined, ME)).toBe(BOB);
    const invitedOnly = await makeRoom(client, { members: [{ userId: ME }, { userId: CAROL, membership: 'invite' }] });
    expect(guessDMRoomTargetId(invitedOnly, ME)).toBe(CAROL);
    const alone = await makeRoom(client, { members: [{ userId: ME }] });
    expect(guessDMRoomTargetId(alone, ME)).toBe(ME);
  });
});

describe('finding and starting direct chats', () => {
  async function twoDMsWithBob() {
    const client = makeClient();
    const older = await makeRoom(client, { myMembership: 'join', members: [{ userId: ME }, { userId: BOB }], timeline: [messageEvent('!x', { ts: 100 })] });
    const newer = await makeRoom(client, { myMembership: 'join', members: [{ userId: ME }, { userId: BOB }], timeline: [messageEvent('!x', { ts: 200 })] });
    const group = await makeRoom(client, { myMembership: 'join', members: [{ userId: ME }, { userId: BOB }, { userId: CAROL }] });
    setAccountData(client, 'm.direct', { [BOB]: [older.roomId, group.roomId, newer.roomId] });
    DMRoomMap.makeShared(client);
    return { client, older, newer, group };
  }

  it('reopens the most recently active two-member chat with the user', async () => {
    const { client, newer } = await twoDMsWithBob();
    expect(findDMForUser(client, BOB)?.roomId).toBe(newer.roomId);
    const create = vi.spyOn(client, 'createRoom');
    expect(await startDM(client, BOB)).toEqual({ roomId: newer.roomId, created: false });
    expect(create).not.toHaveBeenCalled();
  });

  it('accepts a listed one-member room only with exactly one pending third-party invite', async () => {
    const client = makeClient();
    const pending = await makeRoom(client, {
      myMembership: 'join',
      members: [{ userId: ME }],
      state: [{ type: 'm.room.third_party_invite', stateKey: 'token', content: { display_name: 'b***@example.org' } }],
    });
    setAccountData(client, 'm.direct', { [BOB]: [pending.roomId] });
    DMRoomMap.makeShared(client);
    expect(findDMForUser(client, BOB)?.roomId).toBe(pending.roomId);
  });

  it('creates an encrypted chat with the user when none exists and marks it', async () => {
    const client = makeClient();
    DMRoomMap.makeShared(client);
    const create = vi.spyOn(client, 'createRoom').mockResolvedValue({ room_id: '!new:hs' });
    const write = vi.spyOn(client, 'setAccountData').mockResolvedValue({});
    expect(await startDM(client, CAROL)).toEqual({ roomId: '!new:hs', created: true });
    expect(create).toHaveBeenCalledWith(
      expect.objectContaining({
        preset: 'trusted_private_chat',
        visibility: 'private',
        is_direct: true,
        invite: [CAROL],
        initial_state: [
          { type: 'm.room.encryption', state_key: '', content: { algorithm: 'm.megolm.v1.aes-sha2' } },
          { type: 'm.room.guest_access', state_key: '', content: { guest_access: 'can_join' } },
        ],
      }),
    );
    expect(write).toHaveBeenCalledWith('m.direct', { [CAROL]: ['!new:hs'] });
  });

  it('a chat with oneself invites nobody and is listed under the own id', async () => {
    const client = makeClient();
    DMRoomMap.makeShared(client);
    const create = vi.spyOn(client, 'createRoom').mockResolvedValue({ room_id: '!me:hs' });
    const write = vi.spyOn(client, 'setAccountData').mockResolvedValue({});
    expect(await startDM(client, ME)).toEqual({ roomId: '!me:hs', created: true });
    expect(create.mock.calls[0][0].invite).toEqual([]);
    expect(write).toHaveBeenCalledWith('m.direct', { [ME]: ['!me:hs'] });
  });

  it.each(['', 'bob', 'bob:hs', '@bob'])('rejects the target %j', async (target) => {
    await expect(startDM(makeClient(), target)).rejects.toThrow('@username:server');
  });
});
