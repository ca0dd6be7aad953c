import { describe, expect, it } from 'vitest';
import { directoryFailureKind, encryptionState, historyVisibilityOf, joinRuleOf, profileSaveSteps } from './rules';

const all = { avatar: true, name: true, topic: true };

describe('room settings rules', () => {
  it.each([
    { content: undefined, rule: 'invite', history: 'shared' },
    { content: { join_rule: 'public', history_visibility: 'joined' }, rule: 'public', history: 'joined' },
    { content: { join_rule: 5 }, rule: 'invite', history: 'shared' },
  ])('$content: join rule $rule, history $history', ({ content, rule, history }) => {
    expect(joinRuleOf(content)).toBe(rule);
    expect(historyVisibilityOf(content)).toBe(history);
  });

  it.each([
    { encrypted: true, rule: 'public', state: 'enabled' },
    { encrypted: false, rule: 'public', state: 'unavailable_public' },
    { encrypted: false, rule: 'invite', state: 'off' },
  ])('encrypted $encrypted with join rule $rule: $state', ({ encrypted, rule, state }) => {
    expect(encryptionState(encrypted, rule)).toBe(state);
  });

  it.each([
    { name: 'nothing changed', form: { name: 'N', topic: 'T', avatarUrl: 'mxc://a' }, may: all, steps: [] },
    {
      name: 'a new picture, name and topic',
      form: { name: 'M', topic: 'U', avatarUrl: 'mxc://b' },
      may: all,
      steps: [
        { type: 'm.room.avatar', content: { url: 'mxc://b' } },
        { type: 'm.room.name', content: { name: 'M' } },
        { type: 'm.room.topic', content: { topic: 'U' } },
      ],
    },
    { name: 'a removed picture', form: { name: 'N', topic: 'T', avatarUrl: '' }, may: all, steps: [{ type: 'm.room.avatar', content: {} }] },
    { name: 'a name that may not be changed', form: { name: 'M', topic: 'T', avatarUrl: 'mxc://a' }, may: { ...all, name: false }, steps: [] },
  ])('saving $name', ({ form, may, steps }) => {
    expect(profileSaveSteps({ name: 'N', topic: 'T', avatarUrl: 'mxc://a' }, form, may)).toEqual(steps);
  });

  it('removing the picture of a room that has none sends nothing', () => {
    expect(profileSaveSteps({ name: 'N', topic: '', avatarUrl: '' }, { name: 'N', topic: '', avatarUrl: '' }, all)).toEqual([]);
  });

  it.each([
    [{ errcode: 'M_UNKNOWN' }, 'no_permission'],
    [{ data: { error: 'Not allowed to publish room' } }, 'no_permission'],
    [{ message: 'Not allowed' }, 'no_permission'],
    [{ errcode: 'M_LIMIT_EXCEEDED' }, 'failed'],
    ['boom', 'failed'],
  ])('a directory failure %o reads as %s', (error, kind) => {
    expect(directoryFailureKind(error)).toBe(kind);
  });
});
