// Rules of the recovery-key screens: the masked key, the saved file, the
// passphrase steps and the prompt's first mode.
import { MIN_PASSPHRASE_LENGTH, RECOVERY_KEY_PREFIX, normalizePassphrase } from '../../system/crypto';

export const RECOVERY_KEY_FILE_NAME = 'veyra-web-recovery-key.txt';
export const RECOVERY_KEY_FILE_TYPE = 'text/plain;charset=us-ascii';
/** How long "Copied" stays on the copy button. */
export const COPIED_FEEDBACK_MS = 2000;
/** How long "Device verified!" stays before the inline form closes. */
export const VERIFIED_CLOSE_DELAY_MS = 1500;

/** The key as shown before it is revealed. */
export function maskedRecoveryKey(): string {
  return RECOVERY_KEY_PREFIX + '*'.repeat(40);
}

/** The saved file: title, rule, the branded key and a reminder, one per line. */
export function recoveryKeyFileText(brandedKey: string, title: string, reminder: string): string {
  return [title, '='.repeat(20), '', brandedKey, '', reminder].join('\n') + '\n';
}

const characterCount = (text: string) => [...text].length;

/** A new phrase is long enough when its normalised form (the one keys are derived from) is. */
export function isPhraseLongEnough(phrase: string): boolean {
  return characterCount(normalizePassphrase(phrase)) >= MIN_PASSPHRASE_LENGTH;
}

/** The minimum hint turns into a warning once something, but not enough, is typed. */
export function isPhraseHintWarning(phrase: string): boolean {
  return phrase !== '' && !isPhraseLongEnough(phrase);
}

export type PhraseConfirmState = 'empty' | 'typing' | 'mismatch' | 'match';

/** The confirmation step compares what is typed with the phrase as first typed. */
export function confirmPhraseState(phrase: string, typed: string): PhraseConfirmState {
  if (typed === '') return 'empty';
  if (typed === phrase) return 'match';
  return phrase.startsWith(typed) ? 'typing' : 'mismatch';
}

export type PromptInitialMode = 'setup' | 'restore' | undefined;
export type PromptMode = 'setupInfo' | 'setupCreate' | 'restoreInfo' | 'restoreEnter' | 'restoreReset' | 'restoreSkipConfirm';

/** Without a mode from the watcher, the account's default key decides. */
export function initialPromptMode(initial: PromptInitialMode, hasDefaultKey: boolean): PromptMode {
  if (initial === 'restore') return 'restoreInfo';
  if (initial === 'setup') return 'setupInfo';
  return hasDefaultKey ? 'restoreInfo' : 'setupInfo';
}

export type SetupPhase = 'choose_method' | 'enter_phrase' | 'confirm_phrase' | 'generating' | 'show_key' | 'done';
export type SetupMethod = 'generate' | 'phrase';
