import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { isValidBundleId } from './config';
import { parsePayload } from './crypto/secureStore';
import { translateAppKey } from './host/appI18n';
import { parseVaultPointer } from './notesVault';
import {
  normalizeIconUrl,
  parseAppList,
  parseBootstrapVersion,
  parseCategories,
  parseInstalledAppsData,
  parseInstalledWebAppsData,
  parseManifest,
  parseSignatureRecord,
  parseSigningKeyReply,
  parseWebAppList,
} from './parse';

const S = 'https://store.example';

describe('store replies', () => {
  it.each([
    ['icons/a.svg', `${S}/icons/a.svg`],
    ['/icons/a.svg', `${S}/icons/a.svg`],
    ['https://cdn.example/a.svg', 'https://cdn.example/a.svg'],
    ['http://cdn.example/a.svg', 'http://cdn.example/a.svg'],
    ['', ''],
    [undefined, ''],
    [7, ''],
  ])('icon %j becomes %j', (icon, want) => {
    expect(normalizeIconUrl(icon, S)).toBe(want);
  });

  it('keeps catalogue entries with loadable ids, each once, with defaults for missing fields', () => {
    const apps = parseAppList(
      {
        apps: [
          { id: 'io.veyra.notes', name: 'Notes', version: '1', permissions: ['a', 'a', 3, 'b'], icon: '/i.svg', category: 'productivity' },
          { id: 'io.veyra.notes', name: 'Duplicate' },
          { id: '../etc', name: 'Bad id' },
          { name: 'No id' },
          'not an object',
          { id: 'dev.x.y' },
        ],
      },
      S,
    );
    expect(apps).toEqual([
      { id: 'io.veyra.notes', name: 'Notes', version: '1', type: 'standalone', icon: `${S}/i.svg`, author: '', description: '', category: 'productivity', permissions: ['a', 'b'] },
      { id: 'dev.x.y', name: 'dev.x.y', version: '', type: 'standalone', icon: '', author: '', description: '', category: '', permissions: [] },
    ]);
    expect(parseAppList({}, S)).toEqual([]);
  });

  it('names categories with a capital and drops bad entries', () => {
    expect(parseCategories({ categories: [{ category: 'games', count: 3 }, { category: '' }, { count: 2 }, { category: 'media', count: -1 }] })).toEqual([
      { id: 'games', name: 'Games', count: 3 },
      { id: 'media', name: 'Media', count: 0 },
    ]);
  });

  it('reads a manifest’s permissions, locales and navigation item', () => {
    expect(parseManifest({ type: 'provider', permissions: ['x', 1], locales: { default: 'en', supported: ['en', 'de', null] }, navigation_menu: { id: 'n', priority: '5' } })).toEqual({
      type: 'provider',
      permissions: ['x'],
      locales: { default: 'en', supported: ['en', 'de'] },
      navigation_menu: { id: 'n' },
    });
    expect(parseManifest('nope')).toBeNull();
  });

  it('reads signature records and key replies by field type', () => {
    expect(parseSignatureRecord({ appId: 'a.b', version: 2, bundleHash: 'sha256:x', signature: 's' })).toEqual({ appId: 'a.b', bundleHash: 'sha256:x', signature: 's' });
    expect(parseSigningKeyReply({ publicKey: 'k', keyId: 'id' })).toEqual({ publicKey: 'k', keyId: 'id' });
    expect(parseSigningKeyReply({ publicKey: 'k' })).toBeNull();
    expect(parseSigningKeyReply({ publicKey: '', keyId: 'id' })).toBeNull();
  });

  it.each([
    [undefined, 0],
    [{}, 0],
    [{ version: '2' }, 0],
    [{ version: Number.NaN }, 0],
    [{ version: 1 }, 1],
    [{ version: 2, completedAt: 'x' }, 2],
  ])('seed version of %j is %d', (content, version) => {
    expect(parseBootstrapVersion(content)).toBe(version);
  });
});

describe('installed-apps account data', () => {
  it('needs an `apps` object; lists become empty, each id once', () => {
    expect(parseInstalledAppsData({})).toBeNull();
    expect(parseInstalledAppsData({ apps: [] })).toBeNull();
    expect(parseInstalledAppsData({ apps: { 'io.veyra.ai': { name: 'AI', installedAt: 5, order: 1 } }, pinnedAppIds: ['io.veyra.ai', 'io.veyra.ai', 7] })).toEqual({
      apps: { 'io.veyra.ai': { id: 'io.veyra.ai', name: 'AI', version: '', icon: '', author: '', description: '', installedAt: 5, order: 1 } },
      pinnedAppIds: ['io.veyra.ai'],
      archivedAppIds: [],
    });
  });

  it('takes the key as the id and drops keys that can never load, "__proto__" included', () => {
    const content = JSON.parse('{"apps": {"__proto__": {"name": "x"}, "a.b": {"id": "c.d", "name": "A"}, "bad": {}}, "archivedAppIds": ["bad", "a.b"]}');
    const parsed = parseInstalledAppsData(content)!;
    expect(Object.keys(parsed.apps)).toEqual(['a.b']);
    expect(parsed.apps['a.b'].id).toBe('a.b');
    expect(parsed.archivedAppIds).toEqual(['a.b']);
    expect(Object.getPrototypeOf(parsed.apps)).toBe(Object.prototype);
  });
});

describe('parsers of outside input never throw and keep their promises', () => {
  const anything = fc.oneof(fc.jsonValue(), fc.anything());

  it('catalogue, manifest, signature, key, categories, web apps, seed', () => {
    fc.assert(
      fc.property(anything, (input) => {
        for (const app of parseAppList(input, S)) {
          expect(isValidBundleId(app.id)).toBe(true);
          expect(new Set(app.permissions).size).toBe(app.permissions.length);
        }
        parseAppList({ apps: [input] }, S);
        const manifest = parseManifest(input);
        if (manifest) expect(manifest.permissions.every((p) => typeof p === 'string')).toBe(true);
        parseSignatureRecord(input);
        parseSigningKeyReply(input);
        for (const category of parseCategories({ categories: [input] })) expect(category.count).toBeGreaterThanOrEqual(0);
        parseWebAppList({ items: [input] });
        expect(Number.isFinite(parseBootstrapVersion(input))).toBe(true);
      }),
    );
  });

  it('account data of other devices: only loadable ids, lists without repeats', () => {
    const record = fc.dictionary(fc.oneof(fc.constantFrom('io.veyra.ai', 'a.b', '__proto__', 'constructor', 'x'), fc.string()), anything);
    fc.assert(
      fc.property(record, fc.array(fc.oneof(fc.string(), fc.constantFrom('a.b', 'io.veyra.ai'))), anything, (apps, pinned, webapps) => {
        const parsed = parseInstalledAppsData({ apps, pinnedAppIds: pinned, archivedAppIds: pinned });
        expect(parsed).not.toBeNull();
        for (const [id, app] of Object.entries(parsed!.apps)) {
          expect(isValidBundleId(id)).toBe(true);
          expect(app.id).toBe(id);
          expect(Number.isFinite(app.installedAt)).toBe(true);
        }
        expect(new Set(parsed!.pinnedAppIds).size).toBe(parsed!.pinnedAppIds.length);
        expect(parsed!.pinnedAppIds.every(isValidBundleId)).toBe(true);
        const web = parseInstalledWebAppsData({ webapps: { w: webapps, __proto__: webapps } });
        if (web) expect(Object.getPrototypeOf(web.webapps)).toBe(Object.prototype);
      }),
    );
  });

  it('app translations from the store, secure-store payloads and the notes vault pointer', () => {
    fc.assert(
      fc.property(anything, fc.string(), fc.dictionary(fc.string(), anything), (input, key, params) => {
        const translations = typeof input === 'object' && input !== null && !Array.isArray(input) ? (input as Record<string, unknown>) : null;
        expect(typeof translateAppKey(translations, key, params)).toBe('string');
        const payload = parsePayload(typeof input === 'string' ? input : JSON.stringify(input) ?? '');
        if (payload) expect(typeof payload.value).toBe('string');
        const room = parseVaultPointer(input);
        if (room !== null) expect(room).not.toBe('');
      }),
    );
  });
});
