import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { encodeRecoveryKey } from 'matrix-js-sdk/lib/crypto-api';
import { isRecoveryError } from './recoveryErrors';
import {
  brandedToStandardRecoveryKey,
  decodeEnteredRecoveryKey,
  normalizeRecoveryKey,
  toBrandedRecoveryKey,
} from './recoveryKey';

const bytes = Uint8Array.from({ length: 32 }, (_, i) => (i * 37 + 11) & 0xff);
const standard = encodeRecoveryKey(bytes)!;
const compact = standard.replace(/ /g, '');
const branded = `Veyra-${compact}`;

describe('recovery key forms', () => {
  it.each([
    ['standard form as shown', standard, standard],
    ['branded form', branded, standard],
    ['branded with a line break after the prefix and a zero-width space inside', `Veyra-\n${compact.slice(0, 9)}\u200B${compact.slice(9)}`, standard],
    ['branded, grouped by hand with tabs and non-breaking spaces', `  Veyra-${compact.slice(0, 4)}\t${compact.slice(4, 8)}\u00A0${compact.slice(8)}  `, standard],
    ['legacy prefix', `VeyraLegacy-${compact}`, standard],
    ['every zero-width character is dropped', `\uFEFF${standard}\u200C\u200D\u2060`, standard],
    ['standard key with runs of white space', standard.replace(/ /g, ' \r\n '), standard],
    ['standard key typed without spaces stays as typed', compact, compact],
  ])('%s', (_name, input, expected) => {
    expect(normalizeRecoveryKey(input)).toBe(expected);
  });

  it('converts between the standard and branded forms', () => {
    expect(toBrandedRecoveryKey(` ${standard} `)).toBe(branded);
    expect(brandedToStandardRecoveryKey(branded)).toBe(standard);
    expect(() => brandedToStandardRecoveryKey(standard)).toThrow('Invalid recovery key format');
  });

  it.each([
    ['branded', branded],
    ['standard', standard],
    ['standard without spaces', compact],
  ])('decodes the %s form to the key bytes', (_name, input) => {
    expect(decodeEnteredRecoveryKey(input)).toEqual(bytes);
  });

  it.each([
    ['one wrong character (parity)', `Veyra-${compact.slice(0, 10)}${compact[10] === 'a' ? 'b' : 'a'}${compact.slice(11)}`],
    ['a character outside the alphabet', `Veyra-${compact.slice(0, 10)}0${compact.slice(11)}`],
    ['too short', branded.slice(0, -4)],
    ['the prefix with a space in it', `Vey ra-${compact}`],
    ['empty', ''],
  ])('fails with "Invalid recovery key format" for %s', (_name, input) => {
    expect(() => decodeEnteredRecoveryKey(input)).toThrow('Invalid recovery key format');
  });

  it('any key survives the branded form with stray white space and zero-width characters pasted in', () => {
    const noise = fc.constantFrom(' ', '\n', '\t', '\u00A0', '\u200B', '\u200C', '\u200D', '\u2060', '\uFEFF');
    fc.assert(
      fc.property(fc.uint8Array({ minLength: 32, maxLength: 32 }), fc.array(fc.tuple(fc.nat(), noise), { maxLength: 12 }), (key, insertions) => {
        let text = toBrandedRecoveryKey(encodeRecoveryKey(key)!);
        for (const [at, ch] of insertions) {
          // Anywhere after the prefix (white space inside the prefix is not ours to guess about).
          const pos = 6 + (at % (text.length - 5));
          text = text.slice(0, pos) + ch + text.slice(pos);
        }
        expect(decodeEnteredRecoveryKey(text)).toEqual(key);
      }),
    );
  });

  it('arbitrary input either decodes to 32 bytes or fails with the format error, nothing else', () => {
    fc.assert(
      fc.property(fc.oneof(fc.string(), fc.string({ unit: 'grapheme' }), fc.string().map((s) => `Veyra-${s}`)), (input) => {
        try {
          expect(decodeEnteredRecoveryKey(input)).toHaveLength(32);
        } catch (error) {
          expect(isRecoveryError(error, 'invalid_format')).toBe(true);
        }
      }),
    );
  });
});
