import { ClientEvent, type MatrixClient } from 'matrix-js-sdk';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DMRoomMap } from '../../matrix/direct/dmRoomMap';
import { ME, makeClient, makeRoom, messageEvent, setAccountData, type MemberShape } from '../../matrix/testing/fixtures';
import { classifyRoom, compareByActivity } from './classification';
import { RoomIdLists } from './roomIdLists';
import { RoomListModel } from './roomListModel';

const BOB = '@bob:hs';
const CAROL = '@carol:hs';
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

const unbinders: (() => void)[] = [];
beforeEach(() => vi.spyOn(console, 'warn').mockImplementation(() => {}));
afterEach(() => {
  unbinders.splice(0).forEach((u) => u());
  DMRoomMap.stopShared();
  vi.restoreAllMocks();
});

describe('room classification', () => {
  const two: MemberShape[] = [{ userId: ME }, { userId: BOB }];
  const three: MemberShape[] = [{ userId: ME }, { userId: BOB }, { userId: CAROL }];

  it.each([
    { name: 'joined, two members, no name: direct', shape: { myMembership: 'join', members: two }, listed: false, kind: 'direct' },
    { name: 'joined, two members, named, listed in m.direct: direct', shape: { myMembership: 'join', members: two, name: 'Named' }, listed: true, kind: 'direct' },
    { name: 'joined, two members, named, not listed: group', shape: { myMembership: 'join', members: two, name: 'Named' }, listed: false, kind: 'group' },
    { name: 'joined, three members, listed: group', shape: { myMembership: 'join', members: three }, listed: true, kind: 'group' },
    {
      name: 'joined, named, own membership carries is_direct: direct',
      shape: { myMembership: 'join', name: 'Named', members: [{ userId: ME, isDirect: true }, { userId: BOB }] },
      listed: false,
      kind: 'direct',
    },
    {
      name: 'invite marked is_direct: direct invite',
      shape: { myMembership: 'invite', name: 'Hi', members: [{ userId: ME, membership: 'invite', isDirect: true, sender: BOB }, { userId: BOB }] },
      listed: false,
      kind: 'direct-invite',
    },
    {
      name: 'plain invite: group invite',
      shape: { myMembership: 'invite', name: 'Team', members: [{ userId: ME, membership: 'invite', sender: BOB }, { userId: BOB }, { userId: CAROL }] },
      listed: false,
      kind: 'group-invite',
    },
    { name: 'left: nowhere', shape: { myMembership: 'leave', members: [{ userId: ME, membership: 'leave' }, { userId: BOB }] }, listed: false, kind: null },
  ])('$name', async ({ shape, listed, kind }) => {
    const client = makeClient();
    const room = await makeRoom(client, shape);
    setAccountData(client, 'm.direct', listed ? { [BOB]: [room.roomId] } : {});
    expect(classifyRoom(room, DMRoomMap.makeShared(client))).toBe(kind);
  });
});

async function populated() {
  const client = makeClient();
  const dm = (id: string, ts: number) => makeRoom(client, { id, myMembership: 'join', members: [{ userId: ME }, { userId: BOB }], timeline: [messageEvent(id, { ts })] });
  const group = (id: string, ts: number) =>
    makeRoom(client, { id, myMembership: 'join', name: id, members: [{ userId: ME }, { userId: BOB }, { userId: CAROL }], timeline: [messageEvent(id, { ts })] });
  await dm('!dm1:hs', 100);
  await group('!g1:hs', 300);
  await dm('!dm2:hs', 200);
  await dm('!dm3:hs', 200); // same activity as dm2, learned later
  await group('!g2:hs', 50);
  await makeRoom(client, { id: '!inv1:hs', myMembership: 'invite', members: [{ userId: ME, membership: 'invite', isDirect: true, sender: BOB }, { userId: BOB }] });
  await makeRoom(client, { id: '!inv2:hs', myMembership: 'invite', name: 'Team', members: [{ userId: ME, membership: 'invite', sender: CAROL }, { userId: CAROL }] });
  const model = new RoomListModel();
  unbinders.push(model.bind(client));
  return { client, model, dm, group };
}

describe('room list model', () => {
  it('lists direct chats and groups newest first, equal activity in the client\'s order, invites in arrival order', async () => {
    const { model } = await populated();
    const snap = model.getSnapshot();
    expect(snap.directIds).toEqual(['!dm2:hs', '!dm3:hs', '!dm1:hs']);
    expect(snap.groupIds).toEqual(['!g1:hs', '!g2:hs']);
    expect(snap.inviteIds).toEqual(['!inv1:hs', '!inv2:hs']);
    expect([...snap.directInviteIds]).toEqual(['!inv1:hs']);
  });

  it('a new message moves only its room to the top and leaves the other list untouched', async () => {
    const { client, model } = await populated();
    const before = model.getSnapshot();
    const listener = vi.fn();
    model.subscribe(listener);
    await client.getRoom('!dm1:hs')!.addLiveEvents([messageEvent('!dm1:hs', { ts: 500 })], { addToState: false });
    await settle();
    const after = model.getSnapshot();
    expect(after.directIds).toEqual(['!dm1:hs', '!dm2:hs', '!dm3:hs']);
    expect(after.groupIds).toBe(before.groupIds);
    expect(listener).toHaveBeenCalledTimes(1);
  });

  it('accepting a direct invite moves it from the invites to the direct chats', async () => {
    const { client, model } = await populated();
    const room = client.getRoom('!inv1:hs')!;
    room.updateMyMembership('join');
    await room.addLiveEvents([messageEvent(room.roomId, { ts: 900 })], { addToState: false });
    await settle();
    expect(model.getSnapshot().inviteIds).toEqual(['!inv2:hs']);
    expect(model.getSnapshot().directIds[0]).toBe('!inv1:hs');
  });

  it('reclassifies when m.direct changes, and drops deleted rooms', async () => {
    const { client, model } = await populated();
    const room = await makeRoom(client, { id: '!pair:hs', myMembership: 'join', name: 'Pair', members: [{ userId: ME }, { userId: BOB }], timeline: [messageEvent('!pair:hs', { ts: 800 })] });
    client.emit(ClientEvent.Room, room);
    await settle();
    expect(model.getSnapshot().groupIds[0]).toBe('!pair:hs');

    DMRoomMap.makeShared(client);
    setAccountData(client, 'm.direct', { [BOB]: ['!pair:hs'] });
    await settle();
    expect(model.getSnapshot().directIds[0]).toBe('!pair:hs');
    expect(model.getSnapshot().groupIds).not.toContain('!pair:hs');

    client.store.removeRoom('!pair:hs');
    client.emit(ClientEvent.DeleteRoom, '!pair:hs');
    await settle();
    expect(model.getSnapshot().directIds).not.toContain('!pair:hs');
  });

  it('stays equal to a full sort through a long run of random messages', async () => {
    const client = makeClient();
    const ids: string[] = [];
    for (let i = 0; i < 60; i++) {
      const id = `!r${i}:hs`;
      ids.push(id);
      await makeRoom(client, { id, myMembership: 'join', name: `Room ${i}`, members: [{ userId: ME }, { userId: BOB }, { userId: CAROL }], timeline: [messageEvent(id, { ts: (i % 7) * 10 })] });
    }
    const model = new RoomListModel();
    unbinders.push(model.bind(client));
    let seed = 42;
    const random = () => ((seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31);
    for (let step = 0; step < 200; step++) {
      const id = ids[Math.floor(random() * ids.length)];
      await client.getRoom(id)!.addLiveEvents([messageEvent(id, { ts: 100 + Math.floor(random() * 50) * 10 })], { addToState: false });
      if (step % 10 === 0) await settle();
    }
    await settle();
    const expected = ids
      .map((id, order) => ({ id, order, lastActive: client.getRoom(id)!.getLastActiveTimestamp() }))
      .sort(compareByActivity)
      .map((e) => e.id);
    expect(model.getSnapshot().groupIds).toEqual(expected);
  });
});

describe('shared joined and invited id lists', () => {
  async function bound(client: MatrixClient) {
    const lists = new RoomIdLists();
    unbinders.push(lists.bind(client));
    return lists;
  }

  it('start from the client, append arrivals, move on membership change and drop deleted rooms', async () => {
    const client = makeClient();
    await makeRoom(client, { id: '!a:hs', myMembership: 'join' });
    await makeRoom(client, { id: '!i:hs', myMembership: 'invite' });
    await makeRoom(client, { id: '!b:hs', myMembership: 'join' });
    const lists = await bound(client);
    expect(lists.getSnapshot()).toEqual({ joined: ['!a:hs', '!b:hs'], invited: ['!i:hs'] });

    const fresh = await makeRoom(client, { id: '!c:hs', myMembership: 'join' });
    client.emit(ClientEvent.Room, fresh);
    client.getRoom('!i:hs')!.updateMyMembership('join');
    client.getRoom('!a:hs')!.updateMyMembership('leave');
    expect(lists.getSnapshot()).toEqual({ joined: ['!b:hs', '!c:hs', '!i:hs'], invited: [] });

    client.emit(ClientEvent.DeleteRoom, '!b:hs');
    expect(lists.getSnapshot().joined).toEqual(['!c:hs', '!i:hs']);
  });

  it('a new room announced after its membership is listed once', async () => {
    const client = makeClient();
    const lists = await bound(client);
    const room = await makeRoom(client, { id: '!n:hs' });
    room.updateMyMembership('join');
    client.emit(ClientEvent.Room, room);
    expect(lists.getSnapshot().joined).toEqual(['!n:hs']);
  });
});
