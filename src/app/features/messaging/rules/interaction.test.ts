import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getComposerKeyAction, getEditBarKeyAction, type ComposerKeyEvent } from './keyboard';
import { TYPING_TIMEOUT_MS, TypingNotifier } from './typing';
import { createComposerDraftStore, getDraft } from './drafts';

describe('composer keys', () => {
  const enter: ComposerKeyEvent = { key: 'Enter', shiftKey: false };
  const shiftEnter: ComposerKeyEvent = { key: 'Enter', shiftKey: true };
  const imeEnter: ComposerKeyEvent = { key: 'Enter', shiftKey: false, isComposing: true };
  const imeLegacy: ComposerKeyEvent = { key: 'Enter', shiftKey: false, keyCode: 229 };
  it.each([
    ['Enter, send on Enter', enter, true, false, 'send'],
    ['Shift+Enter, send on Enter', shiftEnter, true, false, 'default'],
    ['Enter, send on Shift+Enter', enter, false, false, 'default'],
    ['Shift+Enter, send on Shift+Enter', shiftEnter, false, false, 'send'],
    ['Enter while blocked', enter, true, true, 'default'],
    ['Shift+Enter while blocked', shiftEnter, false, true, 'default'],
    ['Enter confirming an IME composition', imeEnter, true, false, 'default'],
    ['Enter the IME consumed (keyCode 229)', imeLegacy, true, false, 'default'],
    ['another key', { key: 'a', shiftKey: false }, true, false, 'default'],
  ])('%s', (_name, e, sendOnEnter, sendBlocked, action) => {
    expect(getComposerKeyAction(e, { sendOnEnter, sendBlocked })).toBe(action);
  });

  it.each([
    [enter, 'save'],
    [shiftEnter, 'default'],
    [{ key: 'Escape', shiftKey: false }, 'cancel'],
    [imeEnter, 'default'],
  ])('edit bar %#', (e, action) => {
    expect(getEditBarKeyAction(e)).toBe(action);
  });
});

describe('TypingNotifier', () => {
  beforeEach(() => vi.useFakeTimers({ now: 0 }));
  afterEach(() => vi.useRealTimers());

  function setup(enabled = true) {
    const sent: Array<[number, boolean, number | undefined]> = [];
    const notifier = new TypingNotifier({
      send: (typing, timeout) => {
        sent.push([Date.now(), typing, timeout]);
      },
      enabled: () => enabled,
    });
    return { sent, notifier };
  }

  it('renews "typing" about every 5 s while the user keeps typing for 12 s', () => {
    const { sent, notifier } = setup();
    for (let t = 0; t <= 12_000; t += 500) {
      notifier.setTyping(true);
      vi.advanceTimersByTime(500);
    }
    vi.advanceTimersByTime(TYPING_TIMEOUT_MS);
    expect(sent).toEqual([
      [0, true, TYPING_TIMEOUT_MS],
      [5000, false, undefined],
      [5000, true, TYPING_TIMEOUT_MS],
      [10000, false, undefined],
      [10000, true, TYPING_TIMEOUT_MS],
      [15000, false, undefined],
    ]);
  });

  it('sends "not typing" at once when the field empties, and nothing when nothing is outstanding', () => {
    const { sent, notifier } = setup();
    notifier.setTyping(true);
    vi.advanceTimersByTime(1000);
    notifier.setTyping(false);
    notifier.setTyping(false);
    vi.advanceTimersByTime(10_000);
    expect(sent.map(([, typing]) => typing)).toEqual([true, false]);
  });

  it('withdraws an outstanding "typing" when the room is left', () => {
    const { sent, notifier } = setup();
    notifier.setTyping(true);
    notifier.leave();
    vi.advanceTimersByTime(10_000);
    notifier.leave();
    expect(sent.map(([, typing]) => typing)).toEqual([true, false]);
  });

  it('sends nothing with the setting off', () => {
    const { sent, notifier } = setup(false);
    notifier.setTyping(true);
    notifier.setTyping(false);
    expect(sent).toEqual([]);
  });

  it('ignores failures', async () => {
    const notifier = new TypingNotifier({ send: () => Promise.reject(new Error('offline')), enabled: () => true });
    expect(() => notifier.setTyping(true)).not.toThrow();
    const throwing = new TypingNotifier({ send: () => { throw new Error('x'); }, enabled: () => true });
    expect(() => throwing.setTyping(true)).not.toThrow();
  });
});

describe('composer drafts', () => {
  it('keeps each room its own text, reply target and edit', () => {
    const store = createComposerDraftStore();
    const s = store.getState();
    s.setText('!a', 'draft in a');
    s.setReplyTarget('!a', '$reply-a');
    s.setText('!b', 'draft in b');
    s.startEdit('!b', '$edit-b', 'old');
    s.setEditText('!b', 'new');
    s.setEditText('!a', 'ignored: no edit in a');
    const { drafts } = store.getState();
    expect(getDraft(drafts, '!a')).toEqual({ text: 'draft in a', replyToEventId: '$reply-a', edit: null });
    expect(getDraft(drafts, '!b')).toEqual({ text: 'draft in b', replyToEventId: null, edit: { eventId: '$edit-b', text: 'new' } });
    expect(getDraft(drafts, '!c')).toEqual({ text: '', replyToEventId: null, edit: null });
  });

  it('puts a failed send back into the room it was sent from', () => {
    const store = createComposerDraftStore();
    const s = store.getState();
    s.setText('!a', '  hello :agree: ');
    s.setReplyTarget('!a', '$r');
    const typed = s.takeTextForSend('!a');
    expect(getDraft(store.getState().drafts, '!a').text).toBe('');
    s.setText('!b', 'meanwhile in b');
    s.sendFailed('!a', typed.trim());
    expect(getDraft(store.getState().drafts, '!a')).toEqual({ text: 'hello :agree:', replyToEventId: '$r', edit: null });
    expect(getDraft(store.getState().drafts, '!b').text).toBe('meanwhile in b');
  });

  it('clears the reply target after a successful send and forgets empty drafts', () => {
    const store = createComposerDraftStore();
    const s = store.getState();
    s.setText('!a', 'x');
    s.setReplyTarget('!a', '$r');
    s.takeTextForSend('!a');
    s.sendSucceeded('!a');
    expect(store.getState().drafts).toEqual({});
    s.startEdit('!a', '$e', 't');
    s.endEdit('!a');
    expect(store.getState().drafts).toEqual({});
  });
});
