import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { normalizeSearchText, searchInSlices, searchScore, type SliceClock } from './listSearch';

describe('shared list search', () => {
  it('compares without case, width forms or white space', () => {
    expect(normalizeSearchText(' Ａlice  Smith ')).toBe('alicesmith');
    expect(searchScore('Alice Smith', normalizeSearchText('ce sm'))).toBeGreaterThan(0);
  });

  it.each([
    { text: 'bob', query: 'bob', score: 15 },
    { text: 'bob_builder', query: 'bob', score: 15 },
    { text: 'bobby', query: 'bob', score: 7 },
    { text: 'jim-bob', query: 'bob', score: 15 },
    { text: 'kabob', query: 'bob', score: 3 },
    { text: 'alice', query: 'bob', score: 0 },
  ])('"$query" in "$text" scores $score', ({ text, query, score }) => {
    expect(searchScore(text, query)).toBe(score);
  });

  it('ranks whole words first, then word starts, then the shorter text', () => {
    const found: string[][] = [];
    searchInSlices(['kabob', 'bobby', 'bob', 'bobcat', 'alice'], (x) => x, 'bob', (hits, done) => done && found.push(hits.map((h) => h.item)));
    expect(found).toEqual([['bob', 'bobby', 'bobcat', 'kabob']]);
  });

  it('reports an empty query as nothing found, at once', () => {
    const calls: unknown[] = [];
    searchInSlices(['a'], (x) => x, '   ', (hits, done) => calls.push([hits, done]));
    expect(calls).toEqual([[[], true]]);
  });

  it('works in slices, reporting what each slice found, and stops at 100 hits', () => {
    let t = 0;
    const queue: (() => void)[] = [];
    // Every reading of the clock moves it 1.5 ms: a slice of 8 ms holds six items.
    const clock: SliceClock = { now: () => (t += 1.5), later: (fn) => (queue.push(fn), () => {}) };
    const items = Array.from({ length: 400 }, (_, i) => `user${i}`);
    const reports: [number, boolean][] = [];
    searchInSlices(items, (x) => x, 'user', (hits, done) => reports.push([hits.length, done]), clock);
    while (queue.length) queue.shift()!();
    expect(reports[0]).toEqual([6, false]);
    expect(reports.at(-1)).toEqual([100, true]);
    expect(reports.filter(([, done]) => done)).toHaveLength(1);
  });

  it('never throws and only ever returns items that contain the query', () => {
    fc.assert(
      fc.property(fc.array(fc.string()), fc.string(), (items, query) => {
        let result: string[] = [];
        searchInSlices(items, (x) => x, query, (hits, done) => done && (result = hits.map((h) => h.item)), { now: () => 0, later: (fn) => (fn(), () => {}) });
        const q = normalizeSearchText(query);
        for (const item of result) expect(normalizeSearchText(item).includes(q)).toBe(true);
      }),
    );
  });
});
