import { describe, expect, it } from 'vitest';
import { makeEvent, text, edit } from '../../entities/message/testing/events';
import { getEditedContent } from '../../entities/message';
import { t } from '../../shared/i18n';
import { readPowerLevels, roomCreators, type RoomPowerFacts } from './powerLevels';
import { initialReactionKey, reactionTabs } from './reactionViewer';
import {
  CONTEXT_MENU_WIDTH,
  canRedactMessage,
  contextMenuItemCount,
  estimateContextMenuHeight,
  getCopyText,
  placeContextMenu,
  threadRootFor,
} from './rules';

describe('context menu size and placement', () => {
  it.each([
    [{ replyInThread: false, pin: false, edit: false, delete: false }, 3, 180],
    [{ replyInThread: true, pin: false, edit: false, delete: false }, 4, 220],
    [{ replyInThread: true, pin: true, edit: true, delete: true }, 7, 340],
    [{ replyInThread: true, pin: true, edit: false, delete: true }, 6, 300],
  ])('%j → %i items, %i px high', (offered, items, height) => {
    expect(contextMenuItemCount(offered)).toBe(items);
    expect(estimateContextMenuHeight(items)).toBe(height);
  });

  const size = { width: CONTEXT_MENU_WIDTH, height: 300 };
  const viewport = { width: 1000, height: 700 };
  it.each([
    ['room on both sides stays at the pointer', { x: 100, y: 100 }, viewport, { x: 100, y: 100 }],
    ['near the right edge moves left to keep 8 px', { x: 900, y: 100 }, viewport, { x: 772, y: 100 }],
    ['near the bottom moves up to keep 8 px', { x: 100, y: 650 }, viewport, { x: 100, y: 392 }],
    ['in the bottom-right corner moves both ways', { x: 995, y: 695 }, viewport, { x: 772, y: 392 }],
    ['exactly fitting is left alone', { x: 772, y: 392 }, viewport, { x: 772, y: 392 }],
    ['too close to the top-left is pushed in', { x: 2, y: 3 }, viewport, { x: 8, y: 8 }],
    ['a window smaller than the menu keeps the top-left margin', { x: 50, y: 50 }, { width: 200, height: 250 }, { x: 8, y: 8 }],
  ])('%s', (_name, point, vp, expected) => {
    expect(placeContextMenu(point, size, vp)).toEqual(expected);
  });
});

const ME = '@me:x';
const facts = (content: unknown, creators: string[] = []): RoomPowerFacts => ({ powerLevels: readPowerLevels(content), creators: new Set(creators) });

describe('canRedactMessage', () => {
  it.each([
    ['own message without power levels', true, undefined, true],
    ["another's message without power levels", false, undefined, false],
    ['moderator (50), redact unset', false, { users: { [ME]: 50 } }, true],
    ['member (0), redact unset', false, { users: { [ME]: 0 } }, false],
    ['users_default reaches redact', false, { users_default: 20, redact: 20 }, true],
    ['own entry wins over users_default', false, { users: { [ME]: 0 }, users_default: 100 }, false],
    ['no entry, no default: level 0 against redact 0', false, { redact: 0 }, true],
    ['level written as a string (older rooms)', false, { users: { [ME]: '50' } }, true],
    ['garbage level counts as absent', false, { users: { [ME]: { level: 100 } }, users_default: 0 }, false],
    ['power levels that are not an object', false, ['x'], false],
  ])('%s', (_name, isOwn, content, expected) => {
    expect(canRedactMessage(isOwn, facts(content), ME)).toBe(expected);
  });

  it('a creator of a newer room version may delete without an entry in users', () => {
    const creators = roomCreators({ room_version: '12' }, ME);
    expect(canRedactMessage(false, { powerLevels: readPowerLevels({ users: {} }), creators }, ME)).toBe(true);
    expect(roomCreators({ room_version: '11' }, ME).size).toBe(0);
    expect([...roomCreators({ room_version: '12', additional_creators: ['@b:x', 7] }, ME)]).toEqual([ME, '@b:x']);
  });
});

describe('what "Copy Text" copies', () => {
  it.each([
    ['a plain message', text('hello\nworld'), undefined, 'hello\nworld'],
    [
      'a reply, without its quoted fallback',
      makeEvent('m.room.message', { msgtype: 'm.text', body: '> <@b:x> original\n\nthe answer', 'm.relates_to': { 'm.in_reply_to': { event_id: '$o' } } }),
      undefined,
      'the answer',
    ],
    ['an edited message, its new text', text('typo'), getEditedContent(edit('$t', 'fixed')), 'fixed'],
    [
      'an undecryptable message, nothing',
      makeEvent('m.room.message', { msgtype: 'm.bad.encrypted', body: '** Unable to decrypt: x **' }),
      undefined,
      '',
    ],
    [
      'a poll, its question and answers',
      makeEvent('org.matrix.msc3381.poll.start', {
        'org.matrix.msc3381.poll.start': {
          question: { 'org.matrix.msc1767.text': 'Lunch?' },
          answers: [{ id: 'a', 'org.matrix.msc1767.text': 'Pizza' }, { id: 'b', 'org.matrix.msc1767.text': 'Soup' }],
        },
      }),
      undefined,
      'Lunch?\nPizza\nSoup',
    ],
  ])('%s', (_name, event, edited, expected) => {
    expect(getCopyText(event, edited, t)).toBe(expected);
  });
});

describe('the thread "Reply in thread" opens', () => {
  it('is the event itself outside a thread, and its root inside one', () => {
    expect(threadRootFor(text('root', { id: '$root' }))).toBe('$root');
    const reply = makeEvent('m.room.message', { msgtype: 'm.text', body: 'r', 'm.relates_to': { rel_type: 'm.thread', event_id: '$root' } }, { id: '$r' });
    expect(threadRootFor(reply)).toBe('$root');
  });
});

describe('reaction viewer tabs', () => {
  const map = new Map([
    ['👍', new Set(['@a:x', '@b:x'])],
    ['🔥', new Set(['@c:x'])],
  ]);
  it.each([
    ['the double-clicked key', '🔥', '🔥'],
    ['a key the event does not have falls back to the first', '🎉', '👍'],
    ['no key asked for', undefined, '👍'],
  ])('%s', (_name, requested, expected) => {
    expect(initialReactionKey(reactionTabs(map), requested)).toBe(expected);
  });

  it('one tab per key in map order with its count; none without reactions', () => {
    expect(reactionTabs(map).map((tab) => [tab.key, tab.count])).toEqual([['👍', 2], ['🔥', 1]]);
    expect(reactionTabs(undefined)).toEqual([]);
    expect(initialReactionKey([], '👍')).toBeUndefined();
  });
});
