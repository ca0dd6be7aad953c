import { describe, expect, it } from 'vitest';
import { withIgnoredToggled } from './rules';

describe('blocking a member', () => {
  it.each([
    { list: [], user: '@b:hs', result: ['@b:hs'] },
    { list: ['@a:hs', '@b:hs', '@b:hs'], user: '@b:hs', result: ['@a:hs'] },
    { list: ['@a:hs'], user: '@b:hs', result: ['@a:hs', '@b:hs'] },
  ])('$list toggling $user gives $result', ({ list, user, result }) => {
    expect(withIgnoredToggled(list, user)).toEqual(result);
  });
});
