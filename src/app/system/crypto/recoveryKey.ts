// The recovery key's text forms. The standard form is the Matrix recovery-key
// encoding in groups of four; the branded form is our prefix followed by the
// same characters without spaces. Both denote one secret-storage key.
import { decodeRecoveryKey } from 'matrix-js-sdk/lib/crypto-api';
import { RecoveryError } from './recoveryErrors';

export const RECOVERY_KEY_PREFIX = 'Veyra-';
/** Accepted on input only; keys are never shown with it. */
export const LEGACY_RECOVERY_KEY_PREFIX = 'VeyraLegacy-';

const ACCEPTED_PREFIXES = [RECOVERY_KEY_PREFIX, LEGACY_RECOVERY_KEY_PREFIX] as const;
/** Zero-width characters that pasting from chats and documents brings along. */
const ZERO_WIDTH = /[\u200B\u200C\u200D\u2060\uFEFF]/g;
const WHITE_SPACE_RUN = /\s+/g;

/** Drops zero-width characters, folds every run of white space into one space and trims. */
export function cleanRecoveryKeyInput(text: string): string {
  return text.replace(ZERO_WIDTH, '').replace(WHITE_SPACE_RUN, ' ').trim();
}

/** Groups of four characters joined by single spaces (the last group may be shorter). */
export function groupRecoveryKey(characters: string): string {
  return characters.match(/.{1,4}/g)?.join(' ') ?? '';
}

function acceptedPrefix(text: string): string | undefined {
  return ACCEPTED_PREFIXES.find((prefix) => text.startsWith(prefix));
}

/**
 * The standard form of what the user entered: a branded key loses its prefix
 * and is regrouped; anything else is taken as a standard key as it stands.
 */
export function normalizeRecoveryKey(text: string): string {
  const cleaned = cleanRecoveryKeyInput(text);
  const prefix = acceptedPrefix(cleaned);
  if (!prefix) return cleaned;
  return groupRecoveryKey(cleaned.slice(prefix.length).replace(WHITE_SPACE_RUN, ''));
}

/** The branded form of a standard key. */
export function toBrandedRecoveryKey(standard: string): string {
  return RECOVERY_KEY_PREFIX + standard.trim().replace(WHITE_SPACE_RUN, '');
}

/** The standard form of a branded key; fails without an accepted prefix. */
export function brandedToStandardRecoveryKey(branded: string): string {
  const cleaned = cleanRecoveryKeyInput(branded);
  if (!acceptedPrefix(cleaned)) throw new RecoveryError('invalid_format');
  return normalizeRecoveryKey(cleaned);
}

/**
 * The key bytes of an entered key, in either form. Wrong characters, a wrong
 * length, wrong prefix bytes and a wrong parity byte all fail alike.
 */
export function decodeEnteredRecoveryKey(text: string): Uint8Array<ArrayBuffer> {
  try {
    return decodeRecoveryKey(normalizeRecoveryKey(text));
  } catch {
    throw new RecoveryError('invalid_format');
  }
}
