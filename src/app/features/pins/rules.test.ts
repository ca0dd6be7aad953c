import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { readPowerLevels } from '../message-actions';
import { afterPinSend, canPin, parsePinnedEvents, pinsBase, togglePinned, type PendingPins } from './rules';

describe('pinned-events content', () => {
  it.each([
    ['a list of ids', { pinned: ['$a', '$b'] }, ['$a', '$b']],
    ['no list', {}, []],
    ['not an object', 'pinned', []],
    ['pinned not a list', { pinned: '$a' }, []],
    ['non-strings and empty ids dropped', { pinned: ['$a', 3, null, '', { id: '$x' }, '$b'] }, ['$a', '$b']],
    ['each id once, first place kept', { pinned: ['$a', '$b', '$a'] }, ['$a', '$b']],
  ])('%s', (_name, content, expected) => {
    expect(parsePinnedEvents(content)).toEqual(expected);
  });

  it('never throws and returns distinct non-empty strings for any content', () => {
    fc.assert(
      fc.property(fc.anything(), fc.array(fc.anything()), (anything, list) => {
        for (const content of [anything, { pinned: list }, { pinned: anything }]) {
          const ids = parsePinnedEvents(content);
          expect(ids.every((id) => typeof id === 'string' && id !== '')).toBe(true);
          expect(new Set(ids).size).toBe(ids.length);
        }
      }),
    );
  });
});

describe('pin toggling', () => {
  it.each([
    ['pins at the end', ['$a'], '$b', ['$a', '$b']],
    ['unpins', ['$a', '$b', '$c'], '$b', ['$a', '$c']],
    ['first pin', [], '$a', ['$a']],
  ])('%s', (_name, pinned, id, expected) => {
    expect(togglePinned(pinned, id)).toEqual(expected);
  });

  it('two quick pins keep both, while the state has not caught up yet', () => {
    // The state shows nothing pinned (event "$s0"); pin $a, then $b before any sync.
    let pending: PendingPins | undefined;
    const first = togglePinned(pinsBase('$s0', [], pending), '$a');
    pending = afterPinSend(pending, '$s0', first, '$s1');
    const second = togglePinned(pinsBase('$s0', [], pending), '$b');
    expect(second).toEqual(['$a', '$b']);
    pending = afterPinSend(pending, '$s0', second, '$s2');
    // The first send arrives: still one step behind, the list sent last counts.
    expect(pinsBase('$s1', ['$a'], pending)).toEqual(['$a', '$b']);
    // The last send arrives: the state is the truth again.
    expect(pinsBase('$s2', ['$a', '$b'], pending)).toEqual(['$a', '$b']);
    // Someone else changed the pins meanwhile: their state wins.
    expect(pinsBase('$other', ['$z'], pending)).toEqual(['$z']);
  });

  const ME = '@me:x';
  it.each([
    ['no power levels', undefined, true],
    ['level for the pinned-events type reached', { users: { [ME]: 10 }, events: { 'm.room.pinned_events': 10 } }, true],
    ['level for the type missed', { users: { [ME]: 9 }, events: { 'm.room.pinned_events': 10 } }, false],
    ['state_default applies without a type entry', { users_default: 20, state_default: 20 }, true],
    ['50 without either', { users: { [ME]: 49 } }, false],
    ['moderator without either', { users: { [ME]: 50 } }, true],
  ])('canPin: %s', (_name, content, expected) => {
    expect(canPin({ powerLevels: readPowerLevels(content), creators: new Set() }, ME)).toBe(expected);
  });
});
