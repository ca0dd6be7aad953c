import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { makeEvent, text } from '../../entities/message/testing/events';
import { resolveText } from '../../entities/message';
import { t } from '../../shared/i18n';
import {
  filterThreads,
  formatThreadTime,
  isEventOfThread,
  mergeThreadEvents,
  parseBundledThreadSummary,
  sortThreads,
  threadPreview,
  threadRowText,
  type ThreadInfo,
} from './rules';

const ME = '@me:x';

function thread(id: string, o: Partial<ThreadInfo> & { rootTs?: number } = {}): ThreadInfo {
  return {
    rootEventId: id,
    roomId: '!r:x',
    rootEvent: o.rootTs === undefined ? undefined : text('root', { id, ts: o.rootTs }),
    replyCount: o.replyCount ?? 1,
    participants: o.participants ?? ['@bob:x'],
    hasUnread: o.hasUnread ?? false,
    lastActivityTs: o.lastActivityTs ?? 0,
  };
}

describe('thread filters', () => {
  const threads = [
    thread('$mine', { participants: ['@bob:x', ME] }),
    thread('$unread', { hasUnread: true }),
    thread('$both', { participants: [ME], hasUnread: true }),
  ];
  it.each([
    ['all', ME, ['$mine', '$unread', '$both']],
    ['participated', ME, ['$mine', '$both']],
    ['participated', null, []],
    ['unread', ME, ['$unread', '$both']],
  ] as const)('%s (user %s)', (filter, user, expected) => {
    expect(filterThreads(threads, filter, user).map((th) => th.rootEventId)).toEqual(expected);
  });

  it('"My Threads" without any thread of the user is empty', () => {
    expect(filterThreads([thread('$a'), thread('$b')], 'participated', ME)).toEqual([]);
  });
});

describe('thread sort orders', () => {
  const threads = [
    thread('$old-busy', { lastActivityTs: 100, rootTs: 10, replyCount: 9 }),
    thread('$new', { lastActivityTs: 300, rootTs: 30, replyCount: 1 }),
    thread('$no-root', { lastActivityTs: 200, replyCount: 1 }),
  ];
  it.each([
    ['recent', ['$new', '$no-root', '$old-busy']],
    ['created', ['$new', '$old-busy', '$no-root']],
    ['popular', ['$old-busy', '$new', '$no-root']],
  ] as const)('%s', (sort, expected) => {
    expect(sortThreads(threads, sort).map((th) => th.rootEventId)).toEqual(expected);
  });
});

describe('the single-thread view', () => {
  const root = text('root', { id: '$root', ts: 10 });
  const reply = (id: string, ts: number, o: { redacted?: boolean } = {}) =>
    makeEvent('m.room.message', { msgtype: 'm.text', body: id, 'm.relates_to': { rel_type: 'm.thread', event_id: '$root', is_falling_back: true } }, { id, ts, ...o });

  it('merges root, the server page and the live thread: keyed by id, redacted dropped, oldest first', () => {
    const r1 = reply('$r1', 20);
    const r2 = reply('$r2', 30);
    const merged = mergeThreadEvents(root, [r2, r1, reply('$gone', 25, { redacted: true })], [r1, reply('$echo', 40)]);
    expect(merged.map((ev) => ev.getId())).toEqual(['$root', '$r1', '$r2', '$echo']);
  });

  it('a root not loaded locally comes from the server answer; without one the replies still show', () => {
    expect(mergeThreadEvents(undefined, [reply('$r1', 20)], []).map((ev) => ev.getId())).toEqual(['$r1']);
  });

  it('recognises the events of its thread, never the root itself', () => {
    expect(isEventOfThread(reply('$r', 1), '$root')).toBe(true);
    expect(isEventOfThread(reply('$r', 1), '$other')).toBe(false);
    expect(isEventOfThread(root, '$root')).toBe(false);
    expect(isEventOfThread(text('main'), '$root')).toBe(false);
  });

  it.each([
    ['a body, line breaks kept', text('one\ntwo'), 'one\ntwo'],
    ['no body', makeEvent('m.room.message', { msgtype: 'm.text' }), 'Encrypted message'],
    ['a decryption failure', makeEvent('m.room.message', { msgtype: 'm.bad.encrypted', body: '** Unable to decrypt: x **' }), 'Encrypted message'],
  ])('row text: %s', (_name, event, expected) => {
    expect(resolveText(threadRowText(event), t)).toBe(expected);
  });
});

describe('list item texts', () => {
  it.each([
    ['short body', text('hello'), 'hello'],
    ['long body cut to 100 characters and "..."', text('x'.repeat(150)), `${'x'.repeat(100)}...`],
    ['exactly 100 characters', text('y'.repeat(100)), 'y'.repeat(100)],
    ['no root', undefined, 'Message'],
    ['no body', makeEvent('m.room.message', { msgtype: 'm.text' }), 'Message'],
    ['decryption failure', makeEvent('m.room.message', { msgtype: 'm.bad.encrypted', body: '** Unable to decrypt **' }), 'Encrypted message'],
  ])('preview: %s', (_name, root, expected) => {
    expect(resolveText(threadPreview(root), t)).toBe(expected);
  });

  it('last activity: HH:mm today, else day, long month and year', () => {
    const now = new Date(2026, 11, 15, 18, 0);
    expect(formatThreadTime(new Date(2026, 11, 15, 9, 5).getTime(), now)).toBe('09:05');
    expect(formatThreadTime(new Date(2026, 11, 14, 23, 59).getTime(), now)).toBe('December 14, 2026');
  });
});

describe('bundled thread summaries', () => {
  it.each([
    ['a summary', { 'm.relations': { 'm.thread': { count: 2, current_user_participated: true, latest_event: { sender: '@b:x', origin_server_ts: 5 } } } }, { count: 2, currentUserParticipated: true, latestSender: '@b:x', latestTs: 5 }],
    ['no relations', {}, null],
    ['count 0', { 'm.relations': { 'm.thread': { count: 0 } } }, null],
    ['count not a number', { 'm.relations': { 'm.thread': { count: '3' } } }, null],
    ['fractional count', { 'm.relations': { 'm.thread': { count: 1.5 } } }, null],
    ['a list instead of an object', { 'm.relations': { 'm.thread': [1] } }, null],
    ['latest event of the wrong shape', { 'm.relations': { 'm.thread': { count: 1, latest_event: 'x' } } }, { count: 1, currentUserParticipated: false }],
  ])('%s', (_name, unsigned, expected) => {
    expect(parseBundledThreadSummary(unsigned)).toEqual(expected);
  });

  it('never throws and yields a positive whole count or nothing, for any input', () => {
    const summary = fc.record({ count: fc.anything(), current_user_participated: fc.anything(), latest_event: fc.anything() }, { requiredKeys: [] });
    fc.assert(
      fc.property(fc.oneof(fc.anything(), fc.record({ 'm.relations': fc.oneof(fc.anything(), fc.record({ 'm.thread': fc.oneof(fc.anything(), summary) })) })), (unsigned) => {
        const parsed = parseBundledThreadSummary(unsigned);
        if (parsed === null) return;
        expect(Number.isSafeInteger(parsed.count) && parsed.count > 0).toBe(true);
        expect(typeof parsed.currentUserParticipated).toBe('boolean');
        if (parsed.latestSender !== undefined) expect(typeof parsed.latestSender).toBe('string');
      }),
    );
  });
});
