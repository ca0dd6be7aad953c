import { ClientEvent, EventStatus, MatrixEvent, NotificationCountType, SyncState, type MatrixClient, type Room } from 'matrix-js-sdk';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { applyPushRuleChanges } from './applyPushRuleChanges';
import { ME, makeClient, makeEvent, makeRoom, messageEvent, setAccountData } from '../../../system/matrix/testing/fixtures';
import { formatBadgeCount } from '../../../shared/ui/Badge';
import { rowBadgeCounts, sumUnreadTotals } from './badges';
import { RoomListModel } from '../rooms/roomListModel';
import { markAsReadTarget } from './markAsRead';
import { RailBadges } from './railBadges';
import { getRoomNotificationType, isRoomMuted, planArchiveMute, planMuteToggle, RoomNotificationType, type PushRulesLike } from './notificationType';
import { getUnreadInfo, hasUnreadByReadPosition } from './unreadInfo';
import { bindUnreadModel, isUnreadResetTransition, markRoomSeen } from './unreadModel';
import { UnreadStore } from './unreadStore';

const BOB = '@bob:hs';
const ROOM = '!r:hs';

const roomRule = (actions: unknown[]) => ({ global: { room: [{ rule_id: ROOM, actions, default: false, enabled: true }] } });
const overrideRule = (actions: unknown[], kind = 'event_match') => ({
  global: { override: [{ rule_id: ROOM, actions, default: false, enabled: true, conditions: [{ kind, key: 'room_id', pattern: ROOM }] }] },
});

describe('notification type and mute from push rules', () => {
  it.each<{ name: string; rules: PushRulesLike | undefined; type: RoomNotificationType; muted: boolean }>([
    { name: 'no push rules yet', rules: undefined, type: RoomNotificationType.Default, muted: false },
    { name: 'no rule for the room', rules: { global: { room: [], override: [] } }, type: RoomNotificationType.Default, muted: false },
    { name: 'room rule "notify"', rules: roomRule(['notify']), type: RoomNotificationType.AllMessages, muted: false },
    { name: 'room rule "dont_notify" (our own mute)', rules: roomRule(['dont_notify']), type: RoomNotificationType.MentionsAndKeywords, muted: true },
    { name: 'room rule with empty actions', rules: roomRule([]), type: RoomNotificationType.MentionsAndKeywords, muted: true },
    { name: 'override "dont_notify" from another client', rules: overrideRule(['dont_notify']), type: RoomNotificationType.Mute, muted: true },
    { name: 'override with empty actions (current clients)', rules: overrideRule([]), type: RoomNotificationType.Mute, muted: true },
    { name: 'override that notifies', rules: overrideRule(['notify']), type: RoomNotificationType.Default, muted: false },
    { name: 'override with another first condition', rules: overrideRule([], 'contains_display_name'), type: RoomNotificationType.Default, muted: false },
  ])('$name → $type, muted $muted', ({ rules, type, muted }) => {
    expect(getRoomNotificationType(ROOM, rules)).toBe(type);
    expect(isRoomMuted(ROOM, rules)).toBe(muted);
  });

  it('muting writes "dont_notify"; unmuting removes room rules and other clients\' override mutes', () => {
    expect(planMuteToggle(ROOM, undefined)).toEqual([
      { op: 'add', kind: 'room', ruleId: ROOM, body: { actions: ['dont_notify'], conditions: [{ kind: 'event_match', key: 'room_id', pattern: ROOM }] } },
    ]);
    expect(planMuteToggle(ROOM, roomRule(['notify']))).toEqual([{ op: 'delete', kind: 'room', ruleId: ROOM }]);
    expect(planMuteToggle(ROOM, overrideRule([]))).toEqual([{ op: 'delete', kind: 'override', ruleId: ROOM }]);
    expect(planArchiveMute(ROOM, roomRule(['notify']))).toEqual([]);
    expect(planArchiveMute(ROOM, overrideRule([]))[0]).toMatchObject({ op: 'add', body: { actions: ['dont_notify'] } });
  });
});

describe('badges', () => {
  it.each([
    [0, null],
    [-1, null],
    [1, '1'],
    [99, '99'],
    [100, '99+'],
    [150, '99+'],
  ])('%i → %s', (count, text) => {
    expect(formatBadgeCount(count)).toBe(text);
  });

  it('rail sums take the store entry, else the server total, and rows clear when selected', () => {
    const entries = new Map([['!a', { highlight: 0, total: 3 }]]);
    const server = new Map([['!a', 10], ['!b', 4]]);
    expect(sumUnreadTotals(['!a', '!b', '!c'], (id) => entries.get(id), (id) => server.get(id))).toBe(7);
    expect(rowBadgeCounts({ highlight: 1, total: 2 }, { highlight: 0, total: 9 }, false)).toEqual({ highlight: 1, total: 2 });
    expect(rowBadgeCounts(undefined, { highlight: 0, total: 9 }, false)).toEqual({ highlight: 0, total: 9 });
    expect(rowBadgeCounts({ highlight: 1, total: 2 }, undefined, true)).toEqual({ highlight: 0, total: 0 });
  });
});

async function roomWith(client: MatrixClient, timeline: MatrixEvent[], counts?: { total?: number; highlight?: number }): Promise<Room> {
  const room = await makeRoom(client, { id: ROOM, myMembership: 'join', members: [{ userId: ME }, { userId: BOB }], timeline });
  if (counts?.total !== undefined) room.setUnreadNotificationCount(NotificationCountType.Total, counts.total);
  if (counts?.highlight !== undefined) room.setUnreadNotificationCount(NotificationCountType.Highlight, counts.highlight);
  return room;
}

function receipt(roomId: string, eventId: string, userId: string, type = 'm.read'): MatrixEvent {
  return makeEvent({ type: 'm.receipt', roomId, content: { [eventId]: { [type]: { [userId]: { ts: 1 } } } } });
}

describe('unread by read position', () => {
  it.each([
    { name: 'an empty timeline', events: () => [], readUpTo: null, unread: true },
    { name: 'the newest event is the user\'s own', events: () => [messageEvent(ROOM, { id: '$1' }), messageEvent(ROOM, { id: '$2', sender: ME })], readUpTo: null, unread: false },
    { name: 'the receipt is on the newest message', events: () => [messageEvent(ROOM, { id: '$1' }), messageEvent(ROOM, { id: '$2' })], readUpTo: '$2', unread: false },
    { name: 'a message after the receipt', events: () => [messageEvent(ROOM, { id: '$1' }), messageEvent(ROOM, { id: '$2' })], readUpTo: '$1', unread: true },
    {
      name: 'only a membership and an edit after the receipt',
      events: () => [
        messageEvent(ROOM, { id: '$1' }),
        makeEvent({ type: 'm.room.member', roomId: ROOM, stateKey: '@carol:hs', sender: '@carol:hs', content: { membership: 'join' }, id: '$2' }),
        messageEvent(ROOM, { id: '$3', content: { msgtype: 'm.text', body: '* x', 'm.relates_to': { rel_type: 'm.replace', event_id: '$1' } } }),
      ],
      readUpTo: '$1',
      unread: false,
    },
  ])('$name → unread $unread', async ({ events, readUpTo, unread }) => {
    const client = makeClient();
    const room = await roomWith(client, events());
    if (readUpTo) room.addReceipt(receipt(ROOM, readUpTo, ME));
    expect(hasUnreadByReadPosition(room, ME)).toBe(unread);
  });

  it('UnreadInfo raises the total to the highlight count', async () => {
    const room = await roomWith(makeClient(), [], { total: 0, highlight: 2 });
    expect(getUnreadInfo(room)).toEqual({ roomId: ROOM, highlight: 2, total: 2 });
  });
});

describe('unread model', () => {
  const unbinders: (() => void)[] = [];
  afterEach(() => unbinders.splice(0).forEach((u) => u()));

  async function bound(counts?: { total?: number; highlight?: number }) {
    const client = makeClient();
    const room = await roomWith(client, [messageEvent(ROOM, { id: '$old', ts: 10 })], counts);
    room.addReceipt(receipt(ROOM, '$old', ME));
    const store = new UnreadStore();
    unbinders.push(bindUnreadModel(client, store));
    return { client, room, store };
  }

  const live = (room: Room, event: MatrixEvent) => room.addLiveEvents([event], { addToState: false });

  it('a message from someone else puts the room\'s counts; 150 unread reads "99+"', async () => {
    const { room, store } = await bound();
    expect(store.get(ROOM)).toBeUndefined();
    room.setUnreadNotificationCount(NotificationCountType.Total, 150);
    await live(room, messageEvent(ROOM, { sender: BOB, ts: 20 }));
    expect(store.get(ROOM)).toEqual({ highlight: 0, total: 150 });
    expect(formatBadgeCount(store.get(ROOM)!.total)).toBe('99+');
  });

  it('the user\'s own message creates no entry; selecting the room clears entry and counts at once', async () => {
    const { room, store } = await bound({ total: 3 });
    await live(room, messageEvent(ROOM, { sender: BOB, ts: 20 }));
    expect(store.get(ROOM)).toEqual({ highlight: 0, total: 3 });
    markRoomSeen(room, store);
    expect(store.get(ROOM)).toBeUndefined();
    expect(room.getUnreadNotificationCount(NotificationCountType.Total)).toBe(0);
    await live(room, messageEvent(ROOM, { sender: ME, ts: 30 }));
    expect(store.get(ROOM)).toBeUndefined();
  });

  it('follows the counts of an entry when they change after the event (encrypted rooms count on decryption)', async () => {
    const { room, store } = await bound({ total: 1 });
    await live(room, messageEvent(ROOM, { sender: BOB, ts: 20 }));
    expect(store.get(ROOM)?.total).toBe(1);
    room.setUnreadNotificationCount(NotificationCountType.Total, 2);
    expect(store.get(ROOM)?.total).toBe(2);
  });

  it.each([
    { name: 'a receipt of any type from the user', run: (c: MatrixClient, r: Room) => r.addReceipt(receipt(ROOM, '$old', ME, 'm.read.private')), cleared: true },
    { name: 'a receipt from someone else', run: (c: MatrixClient, r: Room) => r.addReceipt(receipt(ROOM, '$old', BOB)), cleared: false },
    { name: 'leaving the room', run: (c: MatrixClient, r: Room) => r.updateMyMembership('leave'), cleared: true },
  ])('$name clears the entry: $cleared', async ({ run, cleared }) => {
    const { client, room, store } = await bound({ total: 2 });
    await live(room, messageEvent(ROOM, { sender: BOB, ts: 20 }));
    run(client, room);
    expect(store.has(ROOM)).toBe(!cleared);
  });

  it('an override mute from another client removes the room; a context-menu mute does not', async () => {
    const { client, room, store } = await bound({ total: 2 });
    await live(room, messageEvent(ROOM, { sender: BOB, ts: 20 }));
    setAccountData(client, 'm.push_rules', roomRule(['dont_notify']));
    expect(store.has(ROOM)).toBe(true);
    setAccountData(client, 'm.push_rules', overrideRule([]));
    expect(store.has(ROOM)).toBe(false);
    await live(room, messageEvent(ROOM, { sender: BOB, ts: 30 }));
    expect(store.has(ROOM)).toBe(false);
  });

  it('rebuilds when the sync becomes prepared or starts syncing again', async () => {
    const { client, room, store } = await bound();
    room.setUnreadNotificationCount(NotificationCountType.Total, 5);
    client.emit(ClientEvent.Sync, SyncState.Syncing, SyncState.Syncing);
    expect(store.has(ROOM)).toBe(false);
    client.emit(ClientEvent.Sync, SyncState.Syncing, SyncState.Reconnecting);
    expect(store.get(ROOM)).toEqual({ highlight: 0, total: 5 });
    expect(isUnreadResetTransition(SyncState.Prepared, null)).toBe(true);
    expect(isUnreadResetTransition(SyncState.Prepared, SyncState.Syncing)).toBe(false);
  });

  it('tells a room\'s subscribers only about that room, and drops puts that change nothing', async () => {
    const store = new UnreadStore();
    const a: number[] = [];
    const b: number[] = [];
    store.subscribeRoom('!a', () => a.push(1));
    store.subscribeRoom('!b', () => b.push(1));
    store.put({ roomId: '!a', highlight: 0, total: 1 });
    store.put({ roomId: '!a', highlight: 0, total: 1 });
    store.reset([{ roomId: '!a', highlight: 0, total: 1 }, { roomId: '!b', highlight: 1, total: 1 }]);
    expect(a).toHaveLength(1);
    expect(b).toHaveLength(1);
  });
});

describe('"Mark as Read" target', () => {
  it('is the newest event with a server id, never a pending local echo', async () => {
    const client = makeClient();
    const room = await roomWith(client, [messageEvent(ROOM, { id: '$server1' }), messageEvent(ROOM, { id: '$server2' })]);
    const echo = new MatrixEvent({ type: 'm.room.message', room_id: ROOM, sender: ME, content: { msgtype: 'm.text', body: 'sending' }, event_id: `~${ROOM}:txn1` });
    echo.setStatus(EventStatus.SENDING);
    room.addPendingEvent(echo, 'txn1');
    expect(room.getLiveTimeline().getEvents().at(-1)).toBe(echo);
    expect(markAsReadTarget(room)?.getId()).toBe('$server2');
  });

  it('finds nothing in an empty room', async () => {
    expect(markAsReadTarget(await roomWith(makeClient(), []))).toBeUndefined();
  });
});

describe('rail badges', () => {
  it('sum entries or server totals per list and follow count changes', async () => {
    const client = makeClient();
    const dm = await makeRoom(client, { id: '!dm:hs', myMembership: 'join', members: [{ userId: ME }, { userId: BOB }], timeline: [messageEvent('!dm:hs')] });
    await makeRoom(client, { id: '!g:hs', myMembership: 'join', name: 'G', members: [{ userId: ME }, { userId: BOB }, { userId: '@c:hs' }], timeline: [messageEvent('!g:hs')] });
    dm.setUnreadNotificationCount(NotificationCountType.Total, 3);
    const lists = new RoomListModel();
    const store = new UnreadStore();
    store.put({ roomId: '!g:hs', highlight: 0, total: 120 });
    const badges = new RailBadges();
    const unbindLists = lists.bind(client);
    const unbind = badges.bind(client, lists, store);
    expect(badges.getSnapshot()).toEqual({ chats: 3, groups: 120 });
    dm.setUnreadNotificationCount(NotificationCountType.Total, 4);
    await Promise.resolve();
    expect(badges.getSnapshot()).toEqual({ chats: 4, groups: 120 });
    expect(formatBadgeCount(badges.getSnapshot().groups)).toBe('99+');
    unbind();
    unbindLists();
  });
});

describe('applying push-rule changes', () => {
  it('deletes and adds in order with the right kinds', async () => {
    const client = makeClient();
    const calls: unknown[][] = [];
    vi.spyOn(client, 'deletePushRule').mockImplementation(async (...args) => (calls.push(['delete', ...args]), {}));
    vi.spyOn(client, 'addPushRule').mockImplementation(async (...args) => (calls.push(['add', ...args]), {}));
    await applyPushRuleChanges(client, planMuteToggle(ROOM, { global: { ...roomRule(['notify']).global, ...overrideRule([]).global } }));
    await applyPushRuleChanges(client, planMuteToggle(ROOM, undefined));
    expect(calls).toEqual([
      ['delete', 'global', 'room', ROOM],
      ['delete', 'global', 'override', ROOM],
      ['add', 'global', 'room', ROOM, { actions: ['dont_notify'], conditions: [{ kind: 'event_match', key: 'room_id', pattern: ROOM }] }],
    ]);
  });
});
