import { createRequire } from 'node:module';
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { homoglyphReplacer, packHomoglyphs } from './homoglyphs';

const require = createRequire(import.meta.url);
const table = require('unhomoglyph/data.json') as Record<string, string>;
const library = require('unhomoglyph') as (str: string) => string;
const fold = homoglyphReplacer(packHomoglyphs(table));
const keys = Object.keys(table);

describe('packed look-alike table', () => {
  it('folds names as the library does', () => {
    const cases = ['', 'Group 162', 'ALICE', 'I|l1', 'Ꙩ𝐀𝔸 bob', '\u202e\u0301', 'plain ascii text', 'm%`"0'];
    for (const name of cases) expect(fold(name)).toBe(library(name));
    // Every key on its own, and all of them in a row.
    for (const key of keys) expect(fold(key)).toBe(library(key));
    const all = keys.join('');
    expect(fold(all)).toBe(library(all));
  });

  it('folds any text as the library does, lone surrogates and keys side by side included', () => {
    const piece = fc.oneof(fc.constantFrom(...keys), fc.string({ unit: 'binary' }), fc.string({ unit: 'grapheme' }), fc.integer({ min: 0xd800, max: 0xdfff }).map((u) => String.fromCharCode(u)));
    fc.assert(
      fc.property(fc.array(piece, { maxLength: 30 }), (pieces) => {
        const text = pieces.join('');
        expect(fold(text)).toBe(library(text));
      }),
      { numRuns: 2000 },
    );
  });

  it('refuses tables whose matches would depend on the order of their keys', () => {
    expect(() => packHomoglyphs({ a: 'x', ab: 'y' })).toThrow();
    expect(() => packHomoglyphs({ abc: 'x' })).toThrow();
    expect(packHomoglyphs({ b: '1', a: '22', cd: '' })).toEqual({ one: 'ab', two: 'cd', values: '221', offsets: String.fromCharCode(0, 2, 3, 3) });
  });
});
