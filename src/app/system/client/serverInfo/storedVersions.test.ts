import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { STORED_VERSIONS_KEY, loadAnsweredVersions, loadStoredVersions, storeVersions } from './storedVersions';
import { ANSWERED_VERSIONS_MAX_AGE_MS, forgetAnsweredVersions, noteAnsweredVersions } from './answeredVersions';

function memoryStorage(initial: Record<string, string> = {}) {
  const map = new Map(Object.entries(initial));
  return { getItem: (k: string) => map.get(k) ?? null, setItem: (k: string, v: string) => void map.set(k, v) };
}

describe('stored server versions', () => {
  it('come back for the same server only', () => {
    const storage = memoryStorage();
    const versions = { versions: ['v1.11', 'v1.12'], unstableFeatures: { 'org.matrix.simplified_msc3575': true } };
    storeVersions('https://hs.example', versions, storage);
    expect(loadStoredVersions('https://hs.example', storage)).toEqual(versions);
    expect(loadStoredVersions('https://other.example', storage)).toBeNull();
    expect(loadStoredVersions('https://hs.example', memoryStorage())).toBeNull();
  });

  it('never throw on a damaged entry', () => {
    fc.assert(
      fc.property(fc.oneof(fc.string(), fc.json()), (raw) => {
        const result = loadStoredVersions('https://hs.example', memoryStorage({ [STORED_VERSIONS_KEY]: raw }));
        expect(result === null || Array.isArray(result.versions)).toBe(true);
      }),
    );
    const throwing = { getItem: () => { throw new Error('denied'); }, setItem: () => { throw new Error('full'); } };
    expect(loadStoredVersions('https://hs.example', throwing)).toBeNull();
    expect(() => storeVersions('https://hs.example', { versions: ['v1.1'], unstableFeatures: {} }, throwing)).not.toThrow();
  });
});

describe('versions the page was told moments ago', () => {
  const BODY = { versions: ['v1.11'], unstable_features: { 'org.example': true } };
  it.each([
    { name: 'the same server, just now', noted: 'https://hs.example/', asked: 'https://hs.example', age: 0, found: true },
    { name: 'the same server, at the edge of the age', noted: 'https://hs.example', asked: 'https://hs.example/', age: ANSWERED_VERSIONS_MAX_AGE_MS, found: true },
    { name: 'a login form left open too long', noted: 'https://hs.example', asked: 'https://hs.example', age: ANSWERED_VERSIONS_MAX_AGE_MS + 1, found: false },
    { name: 'a clock set back', noted: 'https://hs.example', asked: 'https://hs.example', age: -5000, found: false },
    { name: 'another server', noted: 'https://other.example', asked: 'https://hs.example', age: 0, found: false },
  ])('$name', ({ noted, asked, age, found }) => {
    noteAnsweredVersions(noted, BODY, 1_000_000);
    expect(loadAnsweredVersions(asked, 1_000_000 + age)).toEqual(found ? { versions: ['v1.11'], unstableFeatures: { 'org.example': true } } : null);
    forgetAnsweredVersions();
    expect(loadAnsweredVersions(asked, 1_000_000)).toBeNull();
  });

  it('an answer without versions counts as none', () => {
    fc.assert(
      fc.property(fc.oneof(fc.string(), fc.json(), fc.constant({ versions: [] })), (body) => {
        noteAnsweredVersions('https://hs.example', body, 0);
        const result = loadAnsweredVersions('https://hs.example', 0);
        expect(result === null || result.versions.length > 0).toBe(true);
      }),
    );
    forgetAnsweredVersions();
  });
});
