import { describe, expect, it } from 'vitest';
import {
  alertPlan,
  invitationBody,
  invitationGrowth,
  isMutedForNotifications,
  messageGate,
  normaliseCounts,
  notificationMode,
  notificationSenderName,
  notificationTitle,
  roomsNotificationPreferences,
  takeCountChange,
  type MessageEventFacts,
  type NotificationCounts,
} from './rules';

describe('notification mode of a push rule', () => {
  it.each([
    [['notify', { set_tweak: 'sound', value: 'default' }], 'NotifyLoud'],
    [[{ set_tweak: 'sound', value: 'ring' }, 'notify', { set_tweak: 'highlight' }], 'NotifyLoud'],
    [['notify'], 'Notify'],
    [['notify', { set_tweak: 'highlight' }], 'Notify'],
    [['dont_notify'], 'OFF'],
    [[], 'OFF'],
    [[{ set_tweak: 'sound' }], 'OFF'],
    [undefined, 'OFF'],
    ['notify', 'OFF'],
  ])('%j → %s', (actions, mode) => {
    expect(notificationMode(actions)).toBe(mode);
  });
});

describe('room notification preferences', () => {
  const rules = {
    global: {
      override: [
        { rule_id: '!muted:hs', actions: ['dont_notify'] },
        { rule_id: '!loud-override:hs', actions: ['notify', { set_tweak: 'sound' }] },
        { rule_id: '.m.rule.suppress_notices', actions: [] },
        { rule_id: 42, actions: [] },
        null,
      ],
      room: [
        { rule_id: '!mentions:hs', actions: ['dont_notify'] },
        { rule_id: '!all:hs', actions: ['notify'] },
        { rule_id: '!loud:hs', actions: ['notify', { set_tweak: 'sound' }] },
      ],
    },
  };

  it('sorts rules into the three sets', () => {
    const p = roomsNotificationPreferences(rules);
    expect([...p.mute]).toEqual(['!muted:hs']);
    expect([...p.specialMessages]).toEqual(['!mentions:hs']);
    expect([...p.allMessages].sort()).toEqual(['!all:hs', '!loud:hs']);
  });

  it.each([undefined, null, 'rules', [], { global: 'x' }, { global: { override: 'x', room: { a: 1 } } }])(
    'reads malformed push rules %j as empty sets',
    (malformed) => {
      const p = roomsNotificationPreferences(malformed);
      expect([p.mute.size, p.specialMessages.size, p.allMessages.size]).toEqual([0, 0, 0]);
    },
  );

  it('treats both the override mute and the room rule this client writes as muted', () => {
    const p = roomsNotificationPreferences(rules);
    const withRoomMute = { global: { room: [{ rule_id: '!mine:hs', actions: ['dont_notify'], conditions: [] }] } };
    expect(isMutedForNotifications('!muted:hs', p, rules)).toBe(true);
    expect(isMutedForNotifications('!mine:hs', roomsNotificationPreferences(withRoomMute), withRoomMute)).toBe(true);
    expect(isMutedForNotifications('!all:hs', p, rules)).toBe(false);
    expect(isMutedForNotifications('!other:hs', p, rules)).toBe(false);
  });
});

describe('which live events are considered', () => {
  const base: MessageEventFacts = {
    syncState: 'SYNCING',
    windowFocused: false,
    selectedRoomId: '!a:hs',
    roomId: '!a:hs',
    live: true,
    notifying: true,
    muted: false,
    eventId: '$e',
    senderId: '@bob:hs',
    ownUserId: '@me:hs',
  };

  it.each<[string, Partial<MessageEventFacts>, string]>([
    ['a message in the background', {}, 'pass'],
    ['during the initial sync', { syncState: 'PREPARED' }, 'not-syncing'],
    ['while catching up after an error', { syncState: 'CATCHUP' }, 'not-syncing'],
    ['in the selected room of a focused window', { windowFocused: true }, 'room-in-view'],
    ['in another room of a focused window', { windowFocused: true, selectedRoomId: '!b:hs' }, 'pass'],
    ['without a room', { roomId: null }, 'ignored'],
    ['from back-pagination', { live: false }, 'ignored'],
    ['an edit, reaction or membership', { notifying: false }, 'ignored'],
    ['in a muted room', { muted: true }, 'ignored'],
    ['the user\'s own message', { senderId: '@me:hs' }, 'own-or-anonymous'],
    ['without a sender', { senderId: undefined }, 'own-or-anonymous'],
    ['without an id', { eventId: null }, 'own-or-anonymous'],
  ])('%s', (_name, change, gate) => {
    expect(messageGate({ ...base, ...change })).toBe(gate);
  });
});

describe('count changes', () => {
  it('notifies once per change of the room counts, never at zero', () => {
    const cache = new Map<string, NotificationCounts>();
    const steps: [NotificationCounts, boolean][] = [
      [{ total: 1, highlight: 0 }, true],
      [{ total: 1, highlight: 0 }, false],
      [{ total: 2, highlight: 0 }, true],
      [{ total: 2, highlight: 1 }, true],
      [{ total: 0, highlight: 0 }, false],
      [{ total: 1, highlight: 0 }, true],
    ];
    expect(steps.map(([counts]) => takeCountChange(cache, '!r:hs', counts))).toEqual(steps.map(([, notify]) => notify));
    expect(takeCountChange(cache, '!other:hs', { total: 1, highlight: 0 })).toBe(true);
  });

  it.each([
    [undefined, undefined, { total: 0, highlight: 0 }],
    [3, 1, { total: 3, highlight: 1 }],
    [0, 2, { total: 2, highlight: 2 }],
    [1, -4, { total: 1, highlight: 0 }],
  ])('total %s, highlight %s → %j', (total, highlight, counts) => {
    expect(normaliseCounts(total, highlight)).toEqual(counts);
  });
});

describe('what an alert does', () => {
  it.each([
    [true, true, 'granted', { show: true, sound: true }],
    [true, true, 'default', { show: false, sound: true }],
    [true, false, 'denied', { show: false, sound: false }],
    [false, true, 'granted', { show: false, sound: true }],
    [false, false, 'granted', { show: false, sound: false }],
  ])('notifications %s, sounds %s, permission %s', (showNotifications, notificationSounds, permission, plan) => {
    expect(alertPlan({ showNotifications, notificationSounds }, permission)).toEqual(plan);
  });

  it.each([
    ['@bob:hs', 'Bob', 'Bob'],
    ['@bob:hs', '@bob:hs', 'bob'],
    ['@bob:hs', undefined, 'bob'],
    ['@bob:hs', '', 'bob'],
    ['weird', undefined, 'weird'],
  ])('names %s (room name %j) as %s', (id, name, shown) => {
    expect(notificationSenderName(id, name)).toBe(shown);
  });

  it('titles an unnamed room "Unknown"', () => {
    expect(notificationTitle('Team')).toBe('Team');
    expect(notificationTitle('')).toBe('Unknown');
    expect(notificationTitle(undefined)).toBe('Unknown');
  });
});

describe('invitations', () => {
  it.each([
    [0, 2, 'SYNCING', 2],
    [2, 3, 'SYNCING', 1],
    [3, 3, 'SYNCING', 0],
    [3, 1, 'SYNCING', 0],
    [0, 5, 'PREPARED', 0],
    [0, 1, null, 0],
  ])('from %i to %i in state %s announces %i', (previous, current, state, growth) => {
    expect(invitationGrowth(previous, current, state)).toBe(growth);
  });

  it('says how many arrived', () => {
    expect(invitationBody(2)).toBe('You have 2 new invitation request.');
  });
});
