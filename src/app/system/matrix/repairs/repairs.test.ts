import { ClientEvent, RoomEvent, SyncState, type MatrixClient } from 'matrix-js-sdk';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DMRoomMap } from '../direct/dmRoomMap';
import { ME, makeClient, makeEvent, makeRoom, memberEvent, messageEvent, routedFetch } from '../testing/fixtures';
import { installMemberProfileFix, needsProfileName, patchedMemberContent } from './memberProfileFix';
import { emptiedEventIds, installRedactionRecovery, isEventTombstoned, redactionTargetId } from './redactionRecovery';
import { installLazyLoadSelfMembershipFix } from './selfMembershipFix';
import { TOMBSTONES_STORAGE_KEY, TombstoneSet, tombstonesToSave } from './tombstones';

const BOB = '@bob:hs';
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const sync = (client: MatrixClient, state = SyncState.Syncing) => client.emit(ClientEvent.Sync, state, SyncState.Prepared);

class MemoryStorage {
  data = new Map<string, string>();
  getItem(key: string) {
    return this.data.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.data.set(key, value);
  }
}

const uninstall: (() => void)[] = [];
beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  uninstall.splice(0).forEach((fn) => fn());
  DMRoomMap.stopShared();
  vi.restoreAllMocks();
});

describe('own membership repair', () => {
  it('recomputes the membership from the loaded member list, once per room', async () => {
    let roomId = '';
    const { fetchFn, calls } = routedFetch({
      '/members$': () => ({ chunk: [memberEvent(roomId, { userId: ME, membership: 'join' }).event, memberEvent(roomId, { userId: BOB }).event] }),
    });
    const client = makeClient({ fetchFn });
    uninstall.push(installLazyLoadSelfMembershipFix(client));
    const room = await makeRoom(client, { members: [{ userId: BOB }], store: false });
    roomId = room.roomId;
    client.store.storeRoom(room);
    expect(room.getMyMembership()).toBe('leave');

    client.emit(ClientEvent.Room, room);
    await settle();
    expect(room.getMyMembership()).toBe('join');
    sync(client);
    sync(client);
    await settle();
    expect(calls.filter((p) => p.endsWith('/members'))).toHaveLength(1);
  });

  it.each([
    { name: 'the member list has no own membership', members: () => ({ chunk: [] }) },
    { name: 'loading the member list fails', members: () => new Response('{}', { status: 500 }) },
  ])('falls back to "join" when $name', async ({ members }) => {
    const { fetchFn } = routedFetch({ '/members$': members });
    const client = makeClient({ fetchFn });
    uninstall.push(installLazyLoadSelfMembershipFix(client));
    const room = await makeRoom(client, { members: [{ userId: BOB }] });
    sync(client, SyncState.Prepared);
    await vi.waitFor(() => expect(room.getMyMembership()).toBe('join'));
  });

  it('leaves rooms alone that carry the own membership, and invites', async () => {
    const { fetchFn, calls } = routedFetch({});
    const client = makeClient({ fetchFn });
    uninstall.push(installLazyLoadSelfMembershipFix(client));
    const left = await makeRoom(client, { members: [{ userId: ME, membership: 'leave' }], myMembership: 'leave' });
    const invite = await makeRoom(client, { members: [{ userId: BOB }], myMembership: 'invite' });
    sync(client);
    await settle();
    expect(calls).toEqual([]);
    expect(left.getMyMembership()).toBe('leave');
    expect(invite.getMyMembership()).toBe('invite');
  });

  it('marks an unmarked two-member chat as direct at the next sweep, retrying after a failure', async () => {
    const client = makeClient();
    uninstall.push(installLazyLoadSelfMembershipFix(client));
    const dm = await makeRoom(client, { myMembership: 'join', members: [{ userId: ME, ts: 1 }, { userId: BOB, ts: 2 }] });
    await makeRoom(client, { myMembership: 'join', members: [{ userId: ME }, { userId: BOB }, { userId: '@carol:hs' }] });
    const write = vi.spyOn(client, 'setAccountData').mockRejectedValueOnce(new Error('offline')).mockResolvedValue({});

    sync(client); // no direct-chat map yet: nothing happens
    expect(write).not.toHaveBeenCalled();
    DMRoomMap.makeShared(client);
    sync(client);
    sync(client); // still pending: not written twice
    await settle();
    sync(client); // the failed write is tried again
    await settle();
    sync(client);
    await settle();
    expect(write).toHaveBeenCalledTimes(2);
    expect(write).toHaveBeenLastCalledWith('m.direct', { [BOB]: [dm.roomId] });
  });
});

describe('member profile repair', () => {
  it.each([
    [undefined, true],
    ['', true],
    [BOB, true],
    ['Bob', false],
  ])('display name %j needs the profile: %s', (raw, expected) => {
    expect(needsProfileName(raw, BOB)).toBe(expected);
  });

  it.each([
    { name: 'name and avatar fill an empty event', content: { membership: 'join', displayname: BOB }, profile: { displayname: 'Bob', avatar_url: 'mxc://hs/b' }, patched: { membership: 'join', displayname: 'Bob', avatar_url: 'mxc://hs/b' } },
    { name: 'an avatar already on the event is kept', content: { membership: 'join', avatar_url: 'mxc://hs/own' }, profile: { displayname: 'Bob', avatar_url: 'mxc://hs/b' }, patched: { membership: 'join', displayname: 'Bob', avatar_url: 'mxc://hs/own' } },
    { name: 'an empty profile adds nothing', content: { membership: 'join' }, profile: {}, patched: undefined },
    { name: 'no profile adds nothing', content: { membership: 'join' }, profile: null, patched: undefined },
  ])('$name', ({ content, profile, patched }) => {
    expect(patchedMemberContent(content, profile)).toEqual(patched);
  });

  it('shows the profile name instead of the raw user id, with one profile request per user', async () => {
    const { fetchFn, calls } = routedFetch({
      '/profile/%40bob%3Ahs$': () => ({ displayname: 'Bob Builder', avatar_url: 'mxc://hs/bob' }),
      '/profile/%40ghost%3Ahs$': () => new Response(JSON.stringify({ errcode: 'M_NOT_FOUND' }), { status: 404 }),
    });
    const client = makeClient({ fetchFn });
    uninstall.push(installMemberProfileFix(client));
    const first = await makeRoom(client, { myMembership: 'join', members: [{ userId: ME, displayname: 'Me' }, { userId: BOB, displayname: BOB }] });
    const second = await makeRoom(client, { myMembership: 'join', members: [{ userId: ME, displayname: 'Me' }, { userId: BOB, displayname: '' }, { userId: '@ghost:hs' }] });
    const renamed = vi.fn();
    client.on(RoomEvent.Name, renamed);

    client.emit(ClientEvent.Room, first);
    sync(client);
    sync(client);
    await vi.waitFor(() => expect(second.getMember(BOB)?.name).toBe('Bob Builder'));
    expect(first.getMember(BOB)?.name).toBe('Bob Builder');
    expect(first.getMember(BOB)?.events.member?.getContent().avatar_url).toBe('mxc://hs/bob');
    expect(first.name).toContain('Bob Builder');
    expect(renamed).toHaveBeenCalled();
    expect(calls.filter((p) => p.includes('/profile/'))).toEqual(['/_matrix/client/v3/profile/%40bob%3Ahs', '/_matrix/client/v3/profile/%40ghost%3Ahs']);
    expect(second.getMember('@ghost:hs')?.name).toBe('@ghost:hs');
  });
});

describe('redaction recovery', () => {
  it('remembers the target of our own redactions in both call forms', async () => {
    const client = makeClient();
    const sent = vi.spyOn(client, 'redactEvent').mockResolvedValue({ event_id: '$r' });
    uninstall.push(installRedactionRecovery(client, { storage: new MemoryStorage() }));
    expect(redactionTargetId('$a', undefined)).toBe('$a');
    expect(redactionTargetId('$a', 'txn1')).toBe('$a');
    expect(redactionTargetId(null, '$b')).toBe('$b');
    expect(redactionTargetId('$thread', '$c')).toBe('$c');

    await client.redactEvent('!r:hs', '$one');
    await client.redactEvent('!r:hs', null, '$two');
    expect(sent.mock.calls).toEqual([['!r:hs', '$one'], ['!r:hs', null, '$two']]);
    expect(isEventTombstoned('$one')).toBe(true);
    expect(isEventTombstoned('$two')).toBe(true);
    expect(isEventTombstoned('$three')).toBe(false);
  });

  it('a redaction that names its target only adds a tombstone', async () => {
    const { fetchFn, calls } = routedFetch({});
    const client = makeClient({ fetchFn });
    uninstall.push(installRedactionRecovery(client, { storage: new MemoryStorage() }));
    const room = await makeRoom(client, { myMembership: 'join' });
    await room.addLiveEvents([makeEvent({ type: 'm.room.redaction', roomId: room.roomId, sender: BOB, redacts: '$gone' })], { addToState: false });
    expect(isEventTombstoned('$gone')).toBe(true);
    expect(calls).toEqual([]);
  });

  it('a redaction without `redacts` marks the emptied events among the last 30 as deleted', async () => {
    let roomId = '';
    const { fetchFn, calls } = routedFetch({
      '/messages$': (url) => {
        expect(url.searchParams.get('dir')).toBe('b');
        expect(url.searchParams.get('limit')).toBe('30');
        return {
          chunk: [
            { event_id: '$strip', type: 'm.room.redaction', room_id: roomId, sender: BOB, content: {}, origin_server_ts: 5 },
            { event_id: '$emptied', type: 'm.room.encrypted', room_id: roomId, sender: BOB, content: {}, origin_server_ts: 4 },
            { event_id: '$kept', type: 'm.room.message', room_id: roomId, sender: BOB, content: { body: 'hi', msgtype: 'm.text' }, origin_server_ts: 3 },
            { event_id: '$topic', type: 'm.room.topic', state_key: '', room_id: roomId, sender: BOB, content: {}, origin_server_ts: 2 },
          ],
          start: 's1',
        };
      },
    });
    const client = makeClient({ fetchFn });
    const storage = new MemoryStorage();
    uninstall.push(installRedactionRecovery(client, { storage }));
    const room = await makeRoom(client, { myMembership: 'join' });
    roomId = room.roomId;
    const emptied = messageEvent(roomId, { id: '$emptied', type: 'm.room.encrypted', content: { algorithm: 'm.megolm.v1.aes-sha2', ciphertext: 'x' } });
    const kept = messageEvent(roomId, { id: '$kept' });
    await room.addLiveEvents([emptied, kept], { addToState: false });
    const announced = vi.fn();
    room.on(RoomEvent.Redaction, announced);

    await room.addLiveEvents([makeEvent({ type: 'm.room.redaction', roomId, sender: BOB, id: '$strip' })], { addToState: false });
    await vi.waitFor(() => expect(emptied.isRedacted()).toBe(true));
    expect(kept.isRedacted()).toBe(false);
    expect(announced).toHaveBeenCalledTimes(1);
    expect(calls.filter((p) => p.endsWith('/messages'))).toHaveLength(1);
    expect(JSON.parse(storage.getItem(TOMBSTONES_STORAGE_KEY)!)).toEqual(['$emptied']);
  });

  it('deletes a tombstoned event again at once when the server sends it after a restart', async () => {
    const storage = new MemoryStorage();
    storage.setItem(TOMBSTONES_STORAGE_KEY, JSON.stringify(['$old', '$deleted']));
    const client = makeClient();
    uninstall.push(installRedactionRecovery(client, { storage }));
    const room = await makeRoom(client, { myMembership: 'join' });
    const resent = messageEvent(room.roomId, { id: '$deleted', type: 'm.room.encrypted', content: { algorithm: 'm.megolm.v1.aes-sha2', ciphertext: 'x' } });
    const other = messageEvent(room.roomId, { id: '$fine' });
    await room.addLiveEvents([resent, other], { addToState: false });
    expect(resent.isRedacted()).toBe(true);
    expect(resent.getContent()).toEqual({});
    expect(other.isRedacted()).toBe(false);
    expect(() => JSON.stringify(resent.event)).not.toThrow();
  });

  it('saves at most the newest 500 tombstones and keeps them in memory when storage fails', () => {
    const storage = new MemoryStorage();
    const set = new TombstoneSet(storage);
    set.addAll(Array.from({ length: 510 }, (_, i) => `$e${i}`));
    const saved = JSON.parse(storage.getItem(TOMBSTONES_STORAGE_KEY)!);
    expect(saved).toHaveLength(500);
    expect(saved[0]).toBe('$e10');
    expect(saved[499]).toBe('$e509');

    const failing = new TombstoneSet({ getItem: () => 'not json', setItem: () => { throw new Error('QuotaExceededError'); } });
    failing.add('$x');
    expect(failing.has('$x')).toBe(true);
    expect(tombstonesToSave(['$a', '$b', '$c'], 2)).toEqual(['$b', '$c']);
  });

  it('emptiedEventIds ignores state events, redactions and events with content', () => {
    expect(
      emptiedEventIds([
        { event_id: '$1', type: 'm.room.message', content: {} },
        { event_id: '$2', type: 'm.room.redaction', content: {} },
        { event_id: '$3', type: 'm.room.name', state_key: '', content: {} } as never,
        { event_id: '$4', type: 'm.room.message', content: { body: 'x' } },
      ]),
    ).toEqual(['$1']);
  });
});


