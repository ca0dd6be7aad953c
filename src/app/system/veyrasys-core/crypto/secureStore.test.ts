import { describe, expect, it, vi } from 'vitest';
import { formatPayloadSize } from './appCrypto';
import { createAppSecureStore, legacyItemName, ownsLegacyName, secureItemPrefix } from './secureStore';

function stores(now: { t: number }, installed: string[] = ['io.veyra.notes']) {
  const secure = new Map<string, string>();
  const plain = new Map<string, string>();
  const deps = {
    secure: {
      getSecureItem: vi.fn(async (k: string) => secure.get(k) ?? null),
      setSecureItem: vi.fn(async (k: string, v: string) => void secure.set(k, v)),
      removeSecureItem: vi.fn(async (k: string) => void secure.delete(k)),
      removeSecureItemsByPrefix: vi.fn((p: string) => [...secure.keys()].filter((k) => k.startsWith(p)).forEach((k) => secure.delete(k))),
    },
    plain: {
      getItem: (k: string) => plain.get(k) ?? null,
      removeItem: (k: string) => void plain.delete(k),
      key: (i: number) => [...plain.keys()][i] ?? null,
      get length() {
        return plain.size;
      },
    },
    now: () => now.t,
    installedIds: () => installed,
  };
  return { secure, plain, deps };
}

describe('app secure store', () => {
  it('an item set to expire after 60 s reads as null at 61 s and leaves nothing behind', async () => {
    const now = { t: 1_000_000 };
    const s = stores(now);
    const store = createAppSecureStore('io.veyra.notes', s.deps);
    await store.set('token', 'abc', 60);
    await store.set('forever', 'x', 0);
    now.t += 59_000;
    expect(await store.get('token')).toBe('abc');
    now.t += 2_000;
    expect(await store.get('token')).toBeNull();
    expect([...s.secure.keys()]).toEqual([`${secureItemPrefix('io.veyra.notes')}forever`]);
  });

  it('an item of an older release in plain storage is returned once and from then on lives only encrypted', async () => {
    const now = { t: 5 };
    const s = stores(now);
    s.plain.set(legacyItemName('io.veyra.notes', 'k'), JSON.stringify({ value: 'old', storedAt: 1 }));
    s.plain.set(legacyItemName('io.veyra.notes', 'broken'), '{not json');
    const store = createAppSecureStore('io.veyra.notes', s.deps);
    expect(await store.get('k')).toBe('old');
    expect(s.plain.size).toBe(1);
    expect(s.secure.get(`${secureItemPrefix('io.veyra.notes')}k`)).toContain('"old"');
    expect(await store.get('broken')).toBeNull();
    expect(s.plain.size).toBe(0);
    s.secure.set(`${secureItemPrefix('io.veyra.notes')}bad`, 'garbage');
    expect(await store.get('bad')).toBeNull();
    expect(s.secure.has(`${secureItemPrefix('io.veyra.notes')}bad`)).toBe(false);
  });

  it('clear() removes the app’s own items only, also where old plain names of "a.b" and "a.b.c" overlap', async () => {
    const now = { t: 0 };
    const s = stores(now, ['a.b', 'a.b.c']);
    const short = createAppSecureStore('a.b', s.deps);
    const long = createAppSecureStore('a.b.c', s.deps);
    await short.set('k', '1');
    await long.set('k', '2');
    s.plain.set(legacyItemName('a.b.c', 'old'), JSON.stringify({ value: 'long legacy', storedAt: 0 }));
    s.plain.set(legacyItemName('a.b', 'mine'), JSON.stringify({ value: 'short legacy', storedAt: 0 }));
    // The short app's key "c.old" has the same old plain name as the long app's "old": the longer id owns it.
    expect(await short.get('c.old')).toBeNull();
    await short.clear();
    expect(await long.get('k')).toBe('2');
    expect(await long.get('old')).toBe('long legacy');
    expect(await short.get('mine')).toBeNull();
    expect(await short.get('k')).toBeNull();
  });

  it.each([
    ['a.b', 'veyrasys.secure.a.b.k', ['a.b'], true],
    ['a.b', 'veyrasys.secure.a.b.c.k', ['a.b', 'a.b.c'], false],
    ['a.b', 'veyrasys.secure.a.b.c.k', ['a.b'], true],
    ['a.b', 'veyrasys.secure.a.bc.k', ['a.b'], false],
  ])('legacy name of %s: %s with %j installed belongs to it: %s', (appId, name, installed, owns) => {
    expect(ownsLegacyName(appId, name, installed)).toBe(owns);
  });

  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1 KB'],
    [1536, '1.5 KB'],
    [1_048_575, '1024 KB'],
    [1_048_576, '1 MB'],
    [5_452_595, '5.2 MB'],
  ])('%d bytes are written %s', (bytes, text) => {
    expect(formatPayloadSize(bytes)).toBe(text);
  });
});
