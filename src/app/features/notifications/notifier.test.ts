import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import fc from 'fast-check';
import { ClientEvent, MatrixEventEvent, NotificationCountType, type MatrixClient, type Room } from 'matrix-js-sdk';
import { makeClient, makeEvent, makeRoom, messageEvent, setAccountData, ME } from '../../system/matrix/testing/fixtures';
import { bindBackgroundNotifications, countInvites, type AlertSound, type NotifierDeps } from './notifier';
import type { NotificationSettings } from './rules';

interface Shown {
  title: string;
  body: string;
  icon?: string;
  silent: boolean;
  closed: boolean;
  click: () => void;
}

function harness(client: MatrixClient, overrides: Partial<NotifierDeps> = {}) {
  const shown: Shown[] = [];
  const played: AlertSound[] = [];
  const opened: string[] = [];
  const settings: NotificationSettings = { showNotifications: true, notificationSounds: true, notificationPreview: true };
  const state = { focused: false, selected: null as string | null, permission: 'granted' };
  const deps: NotifierDeps = {
    settings: () => settings,
    notifications: {
      permission: () => state.permission,
      show(title, options, onClick) {
        const record: Shown = { title, body: options.body, icon: options.icon, silent: options.silent, closed: false, click: () => undefined };
        record.click = () => {
          onClick();
          record.closed = true;
        };
        shown.push(record);
        return { close: () => void (record.closed = true) };
      },
    },
    sounds: { play: (sound) => void played.push(sound) },
    windowFocused: () => state.focused,
    selectedRoomId: () => state.selected,
    invitedCount: () => countInvites(client),
    openRoom: (roomId) => void opened.push(roomId),
    openMessenger: () => undefined,
    iconFor: () => 'https://hs.example/avatar',
    t: (key, values) => (key === 'settings.notifications_new_message_from' ? `New message from ${String(values?.name)}` : 'New message'),
    schedule: (run) => run(),
    ...overrides,
  };
  const stop = bindBackgroundNotifications(client, deps);
  return { shown, played, opened, settings, state, stop };
}

let syncState: string | null;
let client: MatrixClient;

beforeEach(() => {
  client = makeClient();
  syncState = 'SYNCING';
  vi.spyOn(client, 'getSyncState').mockImplementation(() => syncState as never);
});

afterEach(() => vi.restoreAllMocks());

const BOB = { userId: '@bob:hs', displayname: 'Bob' };

async function groupRoom(name = 'Team', extra: Partial<Parameters<typeof makeRoom>[1]> = {}): Promise<Room> {
  return makeRoom(client, { name, myMembership: 'join', members: [{ userId: ME }, BOB], ...extra });
}

/** Delivers `event` the way a sync does: the server counts first, then the live event. */
async function deliver(room: Room, event = messageEvent(room.roomId, { sender: '@bob:hs' }), total = 1, highlight = 0) {
  room.setUnreadNotificationCount(NotificationCountType.Total, total);
  room.setUnreadNotificationCount(NotificationCountType.Highlight, highlight);
  await room.addLiveEvents([event], { addToState: false });
  return event;
}

describe('message notifications', () => {
  it('stays silent during the initial sync, however many rooms are unread', async () => {
    syncState = 'PREPARED';
    const h = harness(client);
    for (let i = 0; i < 50; i++) await deliver(await groupRoom(`Room ${i}`), undefined, 3);
    expect(h.shown).toEqual([]);
    expect(h.played).toEqual([]);
  });

  it('notifies once per change of the room counts, silently, with the sender named', async () => {
    const h = harness(client);
    const room = await groupRoom('Team');
    await deliver(room, undefined, 1);
    await deliver(room, undefined, 1);
    await deliver(room, undefined, 2);
    expect(h.shown.map((n) => [n.title, n.body, n.silent])).toEqual([
      ['Team', 'New message from Bob', true],
      ['Team', 'New message from Bob', true],
    ]);
    expect(h.played).toEqual(['message', 'message']);
    // Only one message notification stays open.
    expect(h.shown.map((n) => n.closed)).toEqual([true, false]);
  });

  it('ignores own messages, edits, reactions and memberships', async () => {
    const h = harness(client);
    const room = await groupRoom();
    await deliver(room, messageEvent(room.roomId, { sender: ME }));
    await deliver(room, messageEvent(room.roomId, {
      sender: '@bob:hs',
      content: { msgtype: 'm.text', body: '* fixed', 'm.new_content': { msgtype: 'm.text', body: 'fixed' }, 'm.relates_to': { rel_type: 'm.replace', event_id: '$x' } },
    }));
    await deliver(room, makeEvent({ type: 'm.reaction', roomId: room.roomId, sender: '@bob:hs', content: { 'm.relates_to': { rel_type: 'm.annotation', event_id: '$x', key: '👍' } } }));
    await deliver(room, makeEvent({ type: 'm.room.member', roomId: room.roomId, sender: '@carol:hs', stateKey: '@carol:hs', content: { membership: 'join' } }));
    expect(h.shown).toEqual([]);
    expect(h.played).toEqual([]);
  });

  it('is silent for the room on screen in a focused window, and notifies for it in the background', async () => {
    const h = harness(client);
    const room = await groupRoom();
    h.state.selected = room.roomId;
    h.state.focused = true;
    await deliver(room, undefined, 1);
    expect(h.shown).toHaveLength(0);
    h.state.focused = false;
    await deliver(room, undefined, 2);
    expect(h.shown).toHaveLength(1);
  });

  it.each([
    ['an override rule', { override: [{ rule_id: '!muted:hs', actions: ['dont_notify'], conditions: [{ kind: 'event_match', key: 'room_id', pattern: '!muted:hs' }] }] }],
    ['the room rule the mute action writes', { room: [{ rule_id: '!muted:hs', actions: ['dont_notify'] }] }],
    ['a room rule with no actions', { room: [{ rule_id: '!muted:hs', actions: [] }] }],
  ])('never notifies or plays for a room muted by %s', async (_name, global) => {
    const h = harness(client);
    setAccountData(client, 'm.push_rules', { global });
    const room = await groupRoom('Muted', { id: '!muted:hs' });
    await deliver(room, undefined, 1, 1);
    expect(h.shown).toEqual([]);
    expect(h.played).toEqual([]);
    // Unmuting takes effect at once.
    setAccountData(client, 'm.push_rules', { global: {} });
    await deliver(room, undefined, 2, 1);
    expect(h.shown).toHaveLength(1);
  });

  it('with previews off says only "New message"; the body never carries message text', async () => {
    const h = harness(client);
    const room = await groupRoom();
    h.settings.notificationPreview = false;
    await deliver(room, undefined, 1);
    expect(h.shown[0].body).toBe('New message');

    h.settings.notificationPreview = true;
    let total = 1;
    await fc.assert(
      fc.asyncProperty(fc.string({ minLength: 4 }), fc.string(), async (body, name) => {
        total += 1;
        const sender = `@s${total}:hs`;
        room.currentState.setStateEvents([makeEvent({ type: 'm.room.member', roomId: room.roomId, sender, stateKey: sender, content: { membership: 'join', displayname: name } })]);
        await deliver(room, messageEvent(room.roomId, { sender, body: `${body}\u2063${body}` }), total);
        const last = h.shown[h.shown.length - 1];
        expect(last.body).not.toContain(`${body}\u2063${body}`);
        expect(last.body.startsWith('New message from ')).toBe(true);
      }),
      { numRuns: 40 },
    );
  });

  it('plays the sound with notifications off, and shows nothing without the permission', async () => {
    const h = harness(client);
    const room = await groupRoom();
    h.settings.showNotifications = false;
    await deliver(room, undefined, 1);
    h.settings.showNotifications = true;
    h.state.permission = 'default';
    await deliver(room, undefined, 2);
    expect(h.shown).toEqual([]);
    expect(h.played).toEqual(['message', 'message']);
  });

  it('shows one notification and plays one sound for a burst of messages in several rooms', async () => {
    const queued: (() => void)[] = [];
    const h = harness(client, { schedule: (run) => void queued.push(run) });
    const rooms = [await groupRoom('One'), await groupRoom('Two'), await groupRoom('Three')];
    for (const room of rooms) await deliver(room, undefined, 1);
    expect(h.shown).toEqual([]);
    expect(queued).toHaveLength(1);
    queued.shift()!();
    expect(h.shown.map((n) => n.title)).toEqual(['Three']);
    expect(h.played).toEqual(['message']);
    // The next burst is announced on its own, closing the last one.
    await deliver(rooms[0], undefined, 2);
    queued.shift()!();
    expect(h.shown.map((n) => [n.title, n.closed])).toEqual([['Three', true], ['One', false]]);
  });

  it('opens the room when the notification is clicked', async () => {
    const h = harness(client);
    const room = await groupRoom();
    await deliver(room, undefined, 1);
    h.shown[0].click();
    expect(h.opened).toEqual([room.roomId]);
    expect(h.shown[0].closed).toBe(true);
  });

  it('decides an encrypted event once decrypted, by the sync state at its arrival', async () => {
    const h = harness(client);
    const room = await groupRoom();
    const encrypted = () => makeEvent({ type: 'm.room.encrypted', roomId: room.roomId, sender: '@bob:hs', content: { algorithm: 'm.megolm.v1.aes-sha2', ciphertext: 'x' } });
    const live = await deliver(room, encrypted(), 1);
    expect(h.shown).toHaveLength(0);
    live.emit(MatrixEventEvent.Decrypted, live);
    expect(h.shown).toHaveLength(1);

    // Arrived during the initial sync, decrypted later: still silent.
    syncState = 'PREPARED';
    const early = await deliver(room, encrypted(), 2);
    syncState = 'SYNCING';
    early.emit(MatrixEventEvent.Decrypted, early);
    expect(h.shown).toHaveLength(1);
  });

  it('a failing room does not stop the next one', async () => {
    const h = harness(client, { iconFor: () => { throw new Error('broken avatar'); } });
    const room = await groupRoom();
    await deliver(room, undefined, 1);
    expect(h.shown.map((n) => n.icon)).toEqual([undefined]);
  });
});

describe('invitation notifications', () => {
  async function invite(name: string): Promise<Room> {
    return makeRoom(client, { name, myMembership: 'invite', members: [{ userId: '@bob:hs' }, { userId: ME, membership: 'invite', sender: '@bob:hs' }] });
  }

  it('announces two invitations of one sync once, counting 2, with the invite sound', async () => {
    const h = harness(client);
    await invite('One');
    await invite('Two');
    client.emit(ClientEvent.Sync, 'SYNCING' as never, 'SYNCING' as never);
    await invite('Three');
    client.emit(ClientEvent.Sync, 'SYNCING' as never, 'SYNCING' as never);
    client.emit(ClientEvent.Sync, 'SYNCING' as never, 'SYNCING' as never);
    expect(h.shown.map((n) => [n.title, n.body, n.icon])).toEqual([
      ['Invitation', 'You have 2 new invitation request.', '/logo.svg'],
      ['Invitation', 'You have 1 new invitation request.', '/logo.svg'],
    ]);
    expect(h.played).toEqual(['invite', 'invite']);
  });

  it('counts invitations already there when it starts, and those of the initial sync, as seen', async () => {
    await invite('Old');
    const h = harness(client);
    await invite('During initial sync');
    client.emit(ClientEvent.Sync, 'PREPARED' as never, null as never);
    client.emit(ClientEvent.Sync, 'SYNCING' as never, 'PREPARED' as never);
    expect(h.shown).toEqual([]);
    expect(h.played).toEqual([]);
  });

  it('stops following the client when unbound', async () => {
    const h = harness(client);
    h.stop();
    await deliver(await groupRoom(), undefined, 1);
    await invite('Late');
    client.emit(ClientEvent.Sync, 'SYNCING' as never, 'SYNCING' as never);
    expect(h.shown).toEqual([]);
  });
});
