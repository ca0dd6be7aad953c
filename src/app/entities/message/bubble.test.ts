import { describe, expect, it } from 'vitest';
import { EventStatus, type Room, type RoomMember } from 'matrix-js-sdk';
import { getBubbleContent, getDeliveryMark, getReaderName, getReplyQuote, shouldShowBubbleText, stripReplyFallback } from './bubble';
import { getDeliveryState } from './eventView';
import { findLastOwnMessageId, getReadReceiptInfo, getReadReceiptTarget, getReadReceiptType } from './receipts';
import { getPollView, buildPollResponseContent } from './polls';
import { buildReactionContent, getReactionEntries, getReactionToggle } from './reactions';
import { edit, fakeRoom, makeEvent, reaction, text } from './testing/events';
import { getAcceptedEdit, getEditedContent, processTimelineEventList } from './timeline';

describe('stripReplyFallback', () => {
  it.each([
    ['> <@bob:x> hello\n\nanswer', 'answer'],
    ['> <@bob:x> line 1\n> line 2\n\nanswer\nmore', 'answer\nmore'],
    ['> <@bob:x> hello\nanswer', 'answer'],
    ['> just a quote', '> just a quote'],
    ['> quote\n', '> quote\n'],
    ['not a reply', 'not a reply'],
    ['>no space\n\nx', '>no space\n\nx'],
  ])('%j', (body, out) => {
    expect(stripReplyFallback(body)).toBe(out);
  });
});

describe('getBubbleContent', () => {
  const reply = (body: string, extra: Record<string, unknown> = {}) =>
    makeEvent('m.room.message', { msgtype: 'm.text', body, 'm.relates_to': { 'm.in_reply_to': { event_id: '$target' } }, ...extra });

  it('strips the fallback of a reply and keeps the reply target from its own content', () => {
    const b = getBubbleContent(reply('> <@bob:x> q\n\nanswer'), { msgtype: 'm.text', body: '> <@bob:x> q\n\nedited' });
    expect(b).toMatchObject({ body: 'edited', replyToEventId: '$target', isEdited: true, isHtml: false });
  });

  it('shows a plain edit of an HTML message as plain text', () => {
    const m = makeEvent('m.room.message', { msgtype: 'm.text', body: 'b', format: 'org.matrix.custom.html', formatted_body: '<b>b</b>' }, { id: '$m' });
    const snap = processTimelineEventList([m, edit('$m', 'plain now')]);
    const b = getBubbleContent(m, getEditedContent(getAcceptedEdit(m, snap.editsMap)));
    expect(b).toMatchObject({ body: 'plain now', isHtml: false, formattedBody: undefined });
  });

  it.each([
    ['bad encrypted', makeEvent('m.room.message', { msgtype: 'm.bad.encrypted', body: '** Unable to decrypt: x **', 'm.relates_to': { 'm.in_reply_to': { event_id: '$t' } } }), true],
    ['undecrypted, empty body', makeEvent('m.room.encrypted', { algorithm: 'm.megolm.v1.aes-sha2', ciphertext: 'x' }), true],
    ['normal', makeEvent('m.room.message', { msgtype: 'm.text', body: 'ok' }), false],
  ])('decryption failure: %s', (_name, event, failed) => {
    const b = getBubbleContent(event);
    expect(b.isDecryptionFailure).toBe(failed);
    if (failed) expect(b.replyToEventId).toBeUndefined();
  });

  it.each([
    ['❤️', true],
    ['👍🏻', true],
    ['👍 🔥', false],
    ['', true],
  ])('pure emotion %j → %s', (body, pure) => {
    expect(getBubbleContent(text(body)).isPureEmotion).toBe(pure);
  });

  it.each([
    ['text', { msgtype: 'm.text', body: 'x' }, false, true],
    ['empty text', { msgtype: 'm.text', body: '' }, false, false],
    ['image without body', { msgtype: 'm.image', url: 'mxc://a/b' }, false, false],
    ['image with name', { msgtype: 'm.image', body: 'cat.png', url: 'mxc://a/b' }, false, true],
    ['voice with audio', { msgtype: 'm.audio', body: 'v.webm', 'org.matrix.msc3245.voice': {} }, true, false],
    ['voice without audio', { msgtype: 'm.audio', body: 'v.webm', 'org.matrix.msc3245.voice': {} }, false, true],
  ])('text shown for %s', (_name, content, voiceAvailable, shown) => {
    expect(shouldShowBubbleText(getBubbleContent(makeEvent('m.room.message', content)), voiceAvailable)).toBe(shown);
  });

  it('never shows text for a poll', () => {
    expect(shouldShowBubbleText(getBubbleContent(makeEvent('org.matrix.msc3381.poll.start', { body: 'q' })))).toBe(false);
  });
});

describe('getReplyQuote', () => {
  it.each([
    ['not loaded', undefined, { sender: '', snippet: '…' }],
    ['user sender', text('> <@c:x> old\n\nnew', { sender: '@bob:example.org' }), { sender: 'bob', snippet: 'new' }],
    ['odd sender', text('hi', { sender: 'server-notice' }), { sender: 'server-notice', snippet: 'hi' }],
    ['empty, encrypted', makeEvent('m.room.encrypted', { ciphertext: 'x' }, { sender: '@bob:x' }), { sender: 'bob', snippet: { key: 'message.encrypted_message' } }],
    ['empty, plain', makeEvent('m.room.message', { msgtype: 'm.image' }, { sender: '@bob:x' }), { sender: 'bob', snippet: { key: 'message.message' } }],
  ])('%s', (_name, event, quote) => {
    expect(getReplyQuote(event)).toEqual(quote);
  });

  it('cuts the snippet to 120 characters without splitting emoji', () => {
    const long = '👍'.repeat(130);
    expect(Array.from(getReplyQuote(text(long)).snippet as string)).toHaveLength(120);
  });
});

describe('delivery', () => {
  const own = (status: EventStatus | null, id = '$x') => text('m', { id, status });
  it.each([
    ['sending', own(EventStatus.SENDING, '~1'), 'sending'],
    ['queued', own(EventStatus.QUEUED, '~1'), 'sending'],
    ['encrypting', own(EventStatus.ENCRYPTING, '~1'), 'sending'],
    ['not sent', own(EventStatus.NOT_SENT, '~1'), 'failed'],
    ['remote', own(null), 'sent'],
    ['confirmed echo', own(EventStatus.SENT), 'sent'],
    ['cancelled', own(EventStatus.CANCELLED, '~1'), undefined],
  ])('state: %s', (_name, event, state) => {
    expect(getDeliveryState(event)).toBe(state);
  });

  const receipt = { member: null, userId: '@bob:example.org', avatarUrl: null };
  it.each([
    ['read wins', own(null), receipt, false, 'read'],
    ['failed anywhere', own(EventStatus.NOT_SENT, '~1'), null, false, 'failed'],
    ['sending, last', own(EventStatus.SENDING, '~1'), null, true, 'sending'],
    ['sending, not last', own(EventStatus.SENDING, '~1'), null, false, null],
    ['sent, last', own(null), null, true, 'sent'],
    ['sent, not last', own(null), null, false, null],
  ])('mark: %s', (_name, event, r, last, kind) => {
    expect(getDeliveryMark(event, r, last)?.kind ?? null).toBe(kind);
  });

  it.each([
    [{ name: 'Bob B' }, 'Bob B'],
    [{ name: '@bob:example.org' }, 'bob'],
    [null, 'bob'],
  ])('reader name %#', (m, name) => {
    expect(getReaderName({ ...receipt, member: m as RoomMember | null })).toBe(name);
  });
});

describe('read receipts', () => {
  it('targets the last confirmed event of the live timeline, whatever its sender', () => {
    const events = [text('a', { id: '$a' }), text('mine', { id: '$mine', sender: '@me:x' }), text('echo', { id: '~txn', status: EventStatus.SENDING })];
    expect(getReadReceiptTarget(events)?.getId()).toBe('$mine');
    expect(getReadReceiptTarget([])).toBeUndefined();
  });

  it('picks the receipt type by setting', () => {
    expect(getReadReceiptType(true)).toBe('m.read');
    expect(getReadReceiptType(false)).toBe('m.read.private');
  });

  it('reads the first receipt on the event from someone else', () => {
    const ev = text('m');
    const bob = { userId: '@bob:x', name: 'Bob' } as RoomMember;
    const room = fakeRoom([ev], {
      getReceiptsForEvent: () => [
        { userId: '@me:x', type: 'm.read', data: { ts: 1 } },
        { userId: '@bob:x', type: 'm.read', data: { ts: 2 } },
        { userId: '@carol:x', type: 'm.read', data: { ts: 3 } },
      ],
      getMember: (id: string) => (id === '@bob:x' ? bob : null),
    }) as Room;
    expect(getReadReceiptInfo(room, ev, '@me:x', (m) => `avatar:${m.userId}`)).toEqual({ member: bob, userId: '@bob:x', avatarUrl: 'avatar:@bob:x' });
    const alone = fakeRoom([ev], { getReceiptsForEvent: () => [{ userId: '@me:x', type: 'm.read', data: { ts: 1 } }] }) as Room;
    expect(getReadReceiptInfo(alone, ev, '@me:x')).toBeNull();
  });

  it('finds the last own text message, not polls', () => {
    const rows = [
      text('1', { id: '$1', sender: '@me:x' }),
      makeEvent('org.matrix.msc3381.poll.start', { body: 'q' }, { id: '$poll', sender: '@me:x' }),
      text('2', { id: '$2', sender: '@bob:x' }),
    ];
    expect(findLastOwnMessageId(rows, '@me:x')).toBe('$1');
    expect(findLastOwnMessageId(rows, '@nobody:x')).toBeUndefined();
  });
});

describe('reactions', () => {
  const me = '@me:x';
  const events = [
    text('m', { id: '$m' }),
    reaction('$m', '👍', { id: '$r1', sender: me }),
    reaction('$m', '👍', { id: '$r2', sender: '@bob:x' }),
    reaction('$m', '🍕', { id: '$r3', sender: '@bob:x' }),
  ];
  const { reactionMap } = processTimelineEventList(events);

  it('builds chips in order of first appearance', () => {
    expect(getReactionEntries(reactionMap, '$m', me)).toEqual([
      { emoji: '👍', count: 2, hasReacted: true },
      { emoji: '🍕', count: 1, hasReacted: false },
    ]);
    expect(getReactionEntries(reactionMap, '$other', me)).toEqual([]);
  });

  it('toggles: redacts the own reaction, or sends a new one', () => {
    expect(getReactionToggle(reactionMap, events, '$m', '👍', me)).toEqual({ action: 'redact', reactionEventId: '$r1' });
    expect(getReactionToggle(reactionMap, events, '$m', '🍕', me)).toEqual({ action: 'send', content: buildReactionContent('$m', '🍕') });
    expect(buildReactionContent('$m', '🍕')).toEqual({ 'm.relates_to': { rel_type: 'm.annotation', event_id: '$m', key: '🍕' } });
  });
});

describe('polls', () => {
  const start = {
    'org.matrix.msc3381.poll.start': {
      question: { 'org.matrix.msc1767.text': 'Lunch?' },
      kind: 'org.matrix.msc3381.poll.undisclosed',
      answers: [
        { id: 'pizza', 'org.matrix.msc1767.text': 'Pizza' },
        { id: 'soup', 'org.matrix.msc1767.text': 'Soup' },
        { 'org.matrix.msc1767.text': 'No id' },
      ],
    },
  };

  it('shows counts and rounded percentages, disclosed whatever the kind', () => {
    const votes = new Map([
      ['pizza', new Set(['@a:x', '@b:x'])],
      ['soup', new Set(['@me:x'])],
      ['ghost', new Set(['@c:x'])],
    ]);
    const view = getPollView(start, votes, '@me:x');
    expect(view.question).toBe('Lunch?');
    expect(view.answers.map((a) => [a.id, a.text, a.count, a.percent, a.isMine])).toEqual([
      ['pizza', 'Pizza', 2, 67, false],
      ['soup', 'Soup', 1, 33, true],
      ['answer-2', 'No id', 0, 0, false],
    ]);
    expect(view).toMatchObject({ totalVotes: 3, hasVoted: true, footer: { key: 'poll.vote_count', values: { count: 3 } } });
  });

  it('without votes or question', () => {
    const view = getPollView({ 'org.matrix.msc3381.poll.start': { answers: [] } }, undefined, '@me:x');
    expect(view).toMatchObject({ question: { key: 'poll.default_question' }, totalVotes: 0, hasVoted: false, footer: { key: 'poll.no_votes' } });
  });

  it('builds a vote', () => {
    expect(buildPollResponseContent('$p', 'soup')).toEqual({
      'm.relates_to': { rel_type: 'm.reference', event_id: '$p' },
      'org.matrix.msc3381.poll.response': { answers: ['soup'] },
    });
  });
});
