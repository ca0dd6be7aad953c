import { describe, expect, it } from 'vitest';
import { t } from '../../shared/i18n';
import { ME, makeClient, makeEvent, makeRoom, messageEvent } from '../../system/matrix/testing/fixtures';
import {
  archiveEntrySummary,
  chatListEmptyState,
  directChatRowName,
  eventPreview,
  formatListTime,
  inviteRowName,
  latestPreviewableEvent,
  orderChatList,
  roomRole,
  sortByActivity,
  truncatePreview,
  type ChatListFilter,
} from './rules';
import { stripReplyFallback } from '../../entities/message/bubble';

const names: Record<string, string> = { '!a': 'Alice', '!b': 'Bob', '!c': 'Carol', '!d': 'Dave', '!e': 'Alina' };
const filter = (patch: Partial<ChatListFilter> = {}): ChatListFilter => ({
  searchText: '',
  archiveView: false,
  archivedIds: new Set(),
  pinnedIds: [],
  nameOf: (id) => names[id] ?? '',
  ...patch,
});

describe('chat list order, search, archive and pins', () => {
  const byActivity = ['!a', '!b', '!c', '!d', '!e'];

  it.each([
    { name: 'no filter keeps the activity order', f: {}, rows: ['!a', '!b', '!c', '!d', '!e'] },
    { name: 'pinned rooms come first in pin order, whatever their activity', f: { pinnedIds: ['!d', '!b'] }, rows: ['!d', '!b', '!a', '!c', '!e'] },
    { name: '"ali" finds Alice and Alina (case-insensitive)', f: { searchText: 'ALI' }, rows: ['!a', '!e'] },
    { name: 'a blank search keeps everything', f: { searchText: '   ' }, rows: byActivity },
    { name: 'the search text is not trimmed', f: { searchText: 'ali ' }, rows: [] },
    { name: 'the normal view drops archived rooms', f: { archivedIds: new Set(['!b', '!c']) }, rows: ['!a', '!d', '!e'] },
    { name: 'the archive view keeps only archived rooms, with the archived pins', f: { archiveView: true, archivedIds: new Set(['!b', '!c']), pinnedIds: ['!c'] }, rows: ['!c', '!b'] },
    { name: 'pins of filtered-out rooms and unknown pins are skipped', f: { pinnedIds: ['!x', '!b', '!b'], searchText: 'a' }, rows: ['!a', '!c', '!d', '!e'] },
  ])('$name', ({ f, rows }) => {
    expect(orderChatList(byActivity, filter(f))).toEqual(rows);
  });

  it('sorts newest first; equal activity keeps the client order, missing activity counts as 0', () => {
    const rooms = [
      { id: 'first', lastActive: 100 },
      { id: 'none', lastActive: undefined },
      { id: 'second', lastActive: 100 },
      { id: 'newest', lastActive: 500 },
    ];
    expect(sortByActivity(rooms).map((r) => r.id)).toEqual(['newest', 'first', 'second', 'none']);
  });

  it.each([
    [true, 'x', 'no_archived_chats'],
    [false, 'x', 'no_chats_found'],
    [false, '  ', 'no_chats_yet'],
  ] as const)('empty state (archive %s, search %j) → %s', (archive, search, state) => {
    expect(chatListEmptyState(archive, search)).toBe(state);
  });
});

describe('row names and roles', () => {
  it.each([
    ['@bob:hs', 'bob'],
    ['Bob (@bob:hs)', 'Bob'],
    ['Bob Smith (@bob.smith:example.org)', 'Bob Smith'],
    ['Team (internal)', 'Team (internal)'],
    ['', ''],
  ])('direct chat partner %j → %j', (partner, row) => {
    expect(directChatRowName(partner)).toBe(row);
  });

  it.each([
    [undefined, 'member'],
    [{ users: { [ME]: 100 } }, 'admin'],
    [{ users: { [ME]: 50 } }, 'mod'],
    [{ users: {}, users_default: 75 }, 'mod'],
    [{ users: { '@x:hs': 100 } }, 'member'],
  ] as const)('power levels %o → %s', (content, role) => {
    expect(roomRole(content as Record<string, unknown> | undefined, ME)).toBe(role);
  });

  it.each([
    ['Empty room', 'Bob', 'Bob'],
    ['', 'Bob', 'Bob'],
    [undefined, 'Bob', 'Bob'],
    ['Project X', 'Bob', 'Project X'],
  ])('invite named %j from %s shows %j', (room, inviter, shown) => {
    expect(inviteRowName(room, inviter)).toBe(shown);
  });
});

describe('preview line', () => {
  const ev = (type: string, content: Record<string, unknown>) => makeEvent({ type, content, roomId: '!r:hs' });

  it.each([
    ['no event', undefined, { type: 'text', text: '' }],
    ['a failed decryption', ev('m.room.message', { msgtype: 'm.bad.encrypted', body: '** Unable to decrypt **' }), { type: 'text', text: 'Unable to decrypt message' }],
    ['a message still encrypted', ev('m.room.encrypted', { algorithm: 'm.megolm.v1.aes-sha2', ciphertext: 'x' }), { type: 'text', text: 'Encrypted message' }],
    ['a video call', ev('m.call.invite', { offer: { sdp: 'v=0\r\nm=audio 9\r\nm=video 9' } }), { type: 'call', text: 'Video call' }],
    ['a voice call', ev('m.call.invite', { offer: { sdp: 'v=0\r\nm=audio 9' } }), { type: 'call', text: 'Voice call' }],
    ['a poll', ev('org.matrix.msc3381.poll.start', { 'org.matrix.msc3381.poll.start': { question: { 'org.matrix.msc1767.text': 'Lunch?' } } }), { type: 'poll', text: 'Poll: Lunch?' }],
    ['a poll without question', ev('org.matrix.msc3381.poll.start', {}), { type: 'poll', text: 'Poll' }],
    ['a voice message', ev('m.room.message', { msgtype: 'm.audio', body: 'v.ogg', 'org.matrix.msc3245.voice': {} }), { type: 'voice', text: 'Voice message' }],
    ['audio', ev('m.room.message', { msgtype: 'm.audio', body: 'a.mp3' }), { type: 'audio', text: 'Audio' }],
    ['an image', ev('m.room.message', { msgtype: 'm.image', body: 'p.png' }), { type: 'image', text: 'Photo' }],
    ['a video', ev('m.room.message', { msgtype: 'm.video', body: 'v.mp4' }), { type: 'video', text: 'Video' }],
    ['a file', ev('m.room.message', { msgtype: 'm.file', body: 'report.pdf' }), { type: 'file', text: 'report.pdf' }],
    ['a file without body', ev('m.room.message', { msgtype: 'm.file', body: '' }), { type: 'file', text: 'File' }],
    ['a sticker', ev('m.sticker', { body: 'cat' }), { type: 'sticker', text: 'Sticker' }],
    ['a location', ev('m.room.message', { msgtype: 'm.location', body: 'geo' }), { type: 'location', text: 'Location' }],
    ['a reply', ev('m.room.message', { msgtype: 'm.text', body: '> <@bob:hs> hi\n> there\n\nanswer' }), { type: 'text', text: 'answer' }],
  ] as const)('%s', (_name, event, preview) => {
    expect(eventPreview(event, t)).toEqual(preview);
  });

  it.each([
    ['plain', 'plain'],
    ['> quote\n\nreply', 'reply'],
    ['> quote\nreply', 'reply'],
    ['> only a quote', '> only a quote'],
    ['>not a fallback', '>not a fallback'],
  ])('strips the reply fallback of %j', (body, out) => {
    expect(stripReplyFallback(body)).toBe(out);
  });

  it('cuts to 50 characters plus "..." without splitting an emoji', () => {
    expect(truncatePreview('x'.repeat(50))).toBe('x'.repeat(50));
    expect(truncatePreview('x'.repeat(51))).toBe(`${'x'.repeat(50)}...`);
    expect(truncatePreview('😀'.repeat(51))).toBe(`${'😀'.repeat(50)}...`);
  });

  it('skips reactions, edits, redacted events and state for the latest previewable event', async () => {
    const client = makeClient();
    const first = messageEvent('!p:hs', { id: '$first', body: 'first' });
    const second = messageEvent('!p:hs', { id: '$second', body: 'second' });
    const room = await makeRoom(client, {
      id: '!p:hs',
      myMembership: 'join',
      timeline: [
        first,
        second,
        makeEvent({ type: 'm.reaction', roomId: '!p:hs', content: { 'm.relates_to': { rel_type: 'm.annotation', event_id: '$first', key: '👍' } } }),
        messageEvent('!p:hs', { content: { msgtype: 'm.text', body: '* edited', 'm.relates_to': { rel_type: 'm.replace', event_id: '$first' } } }),
        makeEvent({ type: 'm.room.topic', roomId: '!p:hs', stateKey: '', content: { topic: 't' } }),
      ],
    });
    expect(latestPreviewableEvent(room)?.getId()).toBe('$second');
    const redaction = makeEvent({ type: 'm.room.redaction', roomId: '!p:hs', redacts: '$second', sender: ME });
    await room.addLiveEvents([redaction], { addToState: false });
    expect(latestPreviewableEvent(room)?.getId()).toBe('$first');
  });
});

describe('list time', () => {
  const now = new Date(2024, 2, 14, 15, 30).getTime(); // Thursday 14 March 2024, 15:30 local time
  it.each([
    [new Date(2024, 2, 14, 9, 5).getTime(), '09:05'],
    [new Date(2024, 2, 14, 0, 0).getTime(), '00:00'],
    [new Date(2024, 2, 13, 23, 59).getTime(), 'Yesterday'],
    [new Date(2024, 2, 9, 16, 0).getTime(), 'Sat'],
    [new Date(2024, 2, 7, 16, 0).getTime(), 'Thu'],
    [new Date(2024, 2, 7, 15, 0).getTime(), '7 Mar'],
    [new Date(2023, 11, 25, 12, 0).getTime(), '25 Dec'],
    [0, ''],
  ])('%i → %j', (ts, text) => {
    expect(formatListTime(ts, now, 'en-GB', t)).toBe(text);
  });

  it('writes the day before the month in the interface language too, as the timeline does', () => {
    expect(formatListTime(new Date(2023, 11, 25, 12, 0).getTime(), now, 'en', t)).toBe('25 Dec');
  });
});

describe('archive entry', () => {
  it('names the most recently active archived chat with its preview, cut to 50 characters', () => {
    const summary = archiveEntrySummary([
      { roomId: '!a', name: 'Old', lastActive: 10, serverTotal: 2, previewText: 'old' },
      { roomId: '!b', name: '@bob:hs', lastActive: 50, serverTotal: 120, previewText: 'x'.repeat(60) },
      { roomId: '!c', name: 'Tie', lastActive: 50, serverTotal: 0, previewText: 'tie' },
    ], t);
    expect(summary).toEqual({ count: 3, unread: 122, line: `bob: ${'x'.repeat(45)}`, time: 50 });
  });

  it('counts the chats when the newest has no preview, and hides a missing time', () => {
    expect(archiveEntrySummary([{ roomId: '!a', name: 'A', lastActive: 0, serverTotal: 0 }], t)).toEqual({ count: 1, unread: 0, line: '1 chat', time: 0 });
    expect(archiveEntrySummary([{ roomId: '!a', name: 'A', lastActive: 5, serverTotal: 0 }, { roomId: '!b', name: 'B', lastActive: 3, serverTotal: 0 }], t)?.line).toBe('2 chats');
    expect(archiveEntrySummary([], t)).toBeNull();
  });
});
