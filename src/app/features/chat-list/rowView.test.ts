import { describe, expect, it } from 'vitest';
import { t } from '../../shared/i18n';
import { ME, makeClient, makeEvent, makeRoom, messageEvent, type MemberShape } from '../../system/matrix/testing/fixtures';
import { inviteRowView, roomRowView } from './rowView';
import { NO_PINS } from './pins';
import { inviteItems, roomItems } from './useChatListItems';
import { nextRowIndex } from './VirtualRoomList';

const BOB = '@bob:hs';
const CAROL = '@carol:hs';

describe('room rows', () => {
  const pair = (bob: Partial<MemberShape> = {}): MemberShape[] => [{ userId: ME }, { userId: BOB, ...bob }];

  it.each([
    { name: 'a partner with a display name', members: pair({ displayname: 'Bob' }), row: 'Bob' },
    { name: 'a partner without one shows the localpart', members: pair(), row: 'bob' },
    {
      name: 'a partner disambiguated by the client loses the user id suffix',
      members: [{ userId: ME, displayname: 'Bob' }, { userId: BOB, displayname: 'Bob' }],
      row: 'Bob',
    },
    {
      name: 'a pending partner still names the chat',
      members: [{ userId: ME }, { userId: BOB, membership: 'invite', displayname: 'Bob' }],
      row: 'Bob',
    },
  ])('direct chat name: $name', async ({ members, row }) => {
    const client = makeClient();
    const room = await makeRoom(client, { myMembership: 'join', members });
    expect(roomRowView(client, room, true, t).name).toBe(row);
  });

  it('a direct chat waits for its partner while one member has joined and one is invited', async () => {
    const client = makeClient();
    const pending = await makeRoom(client, { myMembership: 'join', members: [{ userId: ME }, { userId: BOB, membership: 'invite' }] });
    const joined = await makeRoom(client, { myMembership: 'join', members: pair() });
    expect(roomRowView(client, pending, true, t).pendingInvite).toBe(true);
    expect(roomRowView(client, joined, true, t).pendingInvite).toBe(false);
    expect(roomRowView(client, pending, true, t).presenceUserId).toBe(BOB);
  });

  it('a group shows the room name, the role and the latest preview cut to 50 characters', async () => {
    const client = makeClient();
    const room = await makeRoom(client, {
      myMembership: 'join',
      name: 'Team',
      members: [{ userId: ME }, { userId: BOB }, { userId: CAROL }],
      state: [{ type: 'm.room.power_levels', content: { users: { [ME]: 50 } } }],
      timeline: [messageEvent('!x:hs', { body: 'y'.repeat(60), ts: 5000 })],
    });
    const view = roomRowView(client, room, false, t);
    expect(view).toMatchObject({ name: 'Team', role: 'mod', time: 5000, preview: { type: 'text', text: `${'y'.repeat(50)}...` } });
    expect(view.presenceUserId).toBeUndefined();
  });

  it('the creator of a room of version 12 is its admin, though the power levels do not list them', async () => {
    const client = makeClient();
    const room = await makeRoom(client, {
      myMembership: 'join',
      name: 'New style',
      members: [{ userId: ME }, { userId: BOB }, { userId: CAROL }],
      state: [
        { type: 'm.room.create', sender: ME, content: { room_version: '12' } },
        { type: 'm.room.power_levels', content: { users: { [BOB]: 50 } } },
      ],
    });
    expect(roomRowView(client, room, false, t).role).toBe('admin');
  });

  it('a room without messages reads "No messages yet" and takes its time from its last activity', async () => {
    const client = makeClient();
    const room = await makeRoom(client, {
      myMembership: 'join',
      name: '',
      members: [{ userId: ME }, { userId: BOB }, { userId: CAROL }],
      timeline: [makeEvent({ type: 'm.room.topic', stateKey: '', content: { topic: 'x' }, ts: 7000 })],
    });
    const view = roomRowView(client, room, false, t);
    expect(view.preview).toEqual({ type: 'text', text: 'No messages yet' });
    expect(view.time).toBe(7000);
  });
});

describe('invite rows', () => {
  async function invite(opts: { name?: string; isDirect?: boolean; inviterName?: string; sender?: null }) {
    const client = makeClient();
    // Without a sender the invite state holds no membership event for the user.
    const sender = opts.sender === null ? undefined : BOB;
    const members: MemberShape[] = sender ? [{ userId: ME, membership: 'invite', isDirect: opts.isDirect, sender }, { userId: sender, displayname: opts.inviterName }] : [];
    const room = await makeRoom(client, { myMembership: 'invite', name: opts.name, members });
    return { client, room };
  }

  it.each([
    { name: 'a direct invite is drawn as a direct chat named after the inviter', opts: { isDirect: true, inviterName: 'Bob' }, chats: true, row: { name: 'Bob', directStyle: true, inviterName: 'Bob' } },
    { name: 'a named group invite stays a group', opts: { name: 'Project', inviterName: 'Bob' }, chats: true, row: { name: 'Project', directStyle: false } },
    { name: 'an invite without a name of its own is drawn as a direct chat', opts: { inviterName: 'Bob' }, chats: true, row: { directStyle: true } },
    { name: 'the group list never marks one by itself', opts: { inviterName: 'Bob' }, chats: false, row: { directStyle: false } },
    { name: 'an inviter without a display name shows the localpart', opts: { isDirect: true }, chats: true, row: { name: 'bob', inviterName: 'bob' } },
  ])('$name', async ({ opts, chats, row }) => {
    const { client, room } = await invite(opts);
    expect(inviteRowView(client, room, chats, t)).toMatchObject({ inviterId: BOB, ...row });
  });

  it('without a known inviter there is no one to block', async () => {
    const { client, room } = await invite({ name: 'Lobby', sender: null });
    const view = inviteRowView(client, room, true, t);
    expect(view.inviterId).toBeUndefined();
    expect(view.inviterName).toBe('Unknown');
  });
});

describe('list rows', () => {
  const snapshot = { inviteIds: ['!dm-invite', '!group-invite'], directInviteIds: new Set(['!dm-invite']) };
  const names: Record<string, string> = { '!a': 'Alice', '!b': 'Bob', '!c': 'Carl' };
  const nameOf = (id: string) => names[id] ?? '';

  it.each([
    { kind: 'chats' as const, invites: ['!dm-invite', '!group-invite'] },
    { kind: 'groups' as const, invites: ['!group-invite'] },
  ])('$kind list shows these invites first, whatever the search', ({ kind, invites }) => {
    expect(inviteItems(snapshot, kind).map((i) => i.roomId)).toEqual(invites);
  });

  it.each([
    { name: 'activity order', kind: 'chats' as const, search: '', archive: false, rows: ['!a', '!b', '!c'] },
    { name: 'pins first', kind: 'chats' as const, search: '', archive: false, pins: ['!c'], rows: ['!c', '!a', '!b'] },
    { name: 'search', kind: 'groups' as const, search: 'b', archive: false, rows: ['!b'] },
    { name: 'archived rooms leave the normal view', kind: 'chats' as const, search: '', archive: false, archived: ['!b'], rows: ['!a', '!c'] },
    { name: 'the archive view keeps them, with its own pins', kind: 'chats' as const, search: '', archive: true, archived: ['!b', '!c'], archivedPins: ['!c'], rows: ['!c', '!b'] },
    { name: 'the group list has no archive view', kind: 'groups' as const, search: '', archive: true, archived: ['!b'], rows: ['!a', '!c'] },
  ])('rooms: $name', ({ kind, search, archive, pins = [], archived = [], archivedPins = [], rows }) => {
    const items = roomItems(['!a', '!b', '!c'], kind, search, archive, { ...NO_PINS, pinnedIds: pins, archivedIds: new Set(archived), archivedPinnedIds: archivedPins }, nameOf);
    expect(items.map((i) => i.roomId)).toEqual(rows);
    expect(items.filter((i) => i.kind === 'room' && i.pinned).map((i) => i.roomId)).toEqual((archive && kind === 'chats' ? archivedPins : pins).filter((id) => rows.includes(id)));
  });
});

describe('list keyboard', () => {
  it.each([
    ['ArrowDown', 3, 4],
    ['ArrowDown', 9, 9],
    ['ArrowUp', 0, 0],
    ['ArrowUp', 5, 4],
    ['Home', 7, 0],
    ['End', 2, 9],
    ['PageDown', 7, 9],
    ['PageUp', 5, 1],
    ['Enter', 5, null],
  ])('%s from row %i → %s', (key, from, to) => {
    expect(nextRowIndex(key as string, from as number, 10, 4)).toBe(to);
  });

  it('does nothing in an empty list', () => {
    expect(nextRowIndex('ArrowDown', 0, 0, 4)).toBeNull();
  });
});
