import { describe, expect, it } from 'vitest';
import { confirmPhraseState, initialPromptMode, isPhraseHintWarning, isPhraseLongEnough, maskedRecoveryKey, recoveryKeyFileText } from './rules';

describe('recovery key screens', () => {
  it('the saved file holds exactly the title, a rule, the key and the reminder', () => {
    expect(recoveryKeyFileText('Veyra-EsTabc', 'Veyra Recovery Key', 'Keep this file in a safe place.')).toBe(
      'Veyra Recovery Key\n====================\n\nVeyra-EsTabc\n\nKeep this file in a safe place.\n',
    );
  });

  it('masks the key as the prefix and 40 asterisks', () => {
    expect(maskedRecoveryKey()).toBe(`Veyra-${'*'.repeat(40)}`);
  });

  it.each([
    ['exactly 12 characters', 'abcdefghijkl', true, false],
    ['11 characters', 'abcdefghijk', false, true],
    ['11 characters padded with spaces to 13', ' abcdefghijk ', false, true],
    ['12 characters with inner spaces', 'abc def ghij', true, false],
    ['12 emoji count as 12 characters', '🔑'.repeat(12), true, false],
    ['nothing typed', '', false, false],
  ])('%s', (_name, phrase, enough, warning) => {
    expect(isPhraseLongEnough(phrase)).toBe(enough);
    expect(isPhraseHintWarning(phrase)).toBe(warning);
  });

  it.each([
    ['', 'empty'],
    ['correct', 'typing'],
    ['correct horse', 'match'],
    ['correct hose', 'mismatch'],
    ['correct horse!', 'mismatch'],
    ['Correct', 'mismatch'],
  ])('confirming "correct horse" with "%s" is %s', (typed, state) => {
    expect(confirmPhraseState('correct horse', typed)).toBe(state);
  });

  it.each([
    ['restore', false, 'restoreInfo'],
    ['setup', true, 'setupInfo'],
    [undefined, true, 'restoreInfo'],
    [undefined, false, 'setupInfo'],
  ] as const)('the prompt opened with %s (default key: %s) starts at %s', (initial, hasKey, mode) => {
    expect(initialPromptMode(initial, hasKey)).toBe(mode);
  });
});
