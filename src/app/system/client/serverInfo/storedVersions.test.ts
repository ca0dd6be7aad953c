import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { STORED_VERSIONS_KEY, loadStoredVersions, storeVersions } from './storedVersions';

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
