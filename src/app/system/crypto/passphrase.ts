// Passphrases of secret-storage keys. Set-up and unlock normalise a phrase the
// same way, so a phrase typed with stray spaces unlocks what it locked.
import type { PassphraseInfo, SecretStorageKeyDescription } from 'matrix-js-sdk/lib/secret-storage';

/** A new passphrase needs at least this many characters (after normalising). */
export const MIN_PASSPHRASE_LENGTH = 12;
/** Bits derived when the key description does not say. */
export const DEFAULT_PASSPHRASE_BITS = 256;

/** The form a passphrase is derived from, at set-up and at unlock alike. */
export function normalizePassphrase(phrase: string): string {
  return phrase.trim();
}

/**
 * The texts to derive a key from when unlocking: the normalised phrase, then
 * the phrase exactly as typed (keys set up by other applications, which do
 * not normalise).
 */
export function passphraseCandidates(phrase: string): string[] {
  const normalised = normalizePassphrase(phrase);
  return normalised === phrase ? [normalised] : [normalised, phrase];
}

/** The description's passphrase parameters, when they are usable (account data is checked, not trusted). */
export function passphraseParameters(description: SecretStorageKeyDescription | null | undefined): Required<Omit<PassphraseInfo, 'algorithm'>> | null {
  const info = (description as { passphrase?: unknown } | null | undefined)?.passphrase;
  if (typeof info !== 'object' || info === null) return null;
  const { salt, iterations, bits } = info as Record<string, unknown>;
  if (typeof salt !== 'string' || salt === '') return null;
  if (typeof iterations !== 'number' || !Number.isSafeInteger(iterations) || iterations < 1) return null;
  const usableBits = typeof bits === 'number' && Number.isSafeInteger(bits) && bits > 0 && bits % 8 === 0 ? bits : DEFAULT_PASSPHRASE_BITS;
  return { salt, iterations, bits: usableBits };
}
