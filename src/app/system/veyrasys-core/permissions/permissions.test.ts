import fc from 'fast-check';
import { beforeAll, describe, expect, it } from 'vitest';
import { setLogLevel } from '../../observability/logger';
import { PERMISSION_IDS, describePermission, getPermissionInfo, groupPermissions } from './definitions';
import { applyDenial, applyGrant, applyRevocation, applyRevokeAll, hasPermission, isEffective, migrateLegacyGrants, parseGrantTable, permissionsToGrantOnLoad, serializeGrantTable, type GrantTable } from './grants';
import { PERMISSIONS_STORAGE_KEY, createPermissionStore } from './permissionStore';

beforeAll(() => setLogLevel('none'));

const NOW = 1_000_000;

describe('permission ids', () => {
  it('defines 34 distinct ids; four are granted by default', () => {
    expect(new Set(PERMISSION_IDS).size).toBe(34);
    expect(PERMISSION_IDS.filter((id) => getPermissionInfo(id)!.defaultGranted).sort()).toEqual(['storage.read', 'storage.write', 'ui.fullscreen', 'user.profile.read']);
    expect(describePermission('made.up')).toMatchObject({ name: 'made.up', description: 'Unknown permission', risk: 'high' });
  });

  it('groups known permissions by category in order of first appearance', () => {
    expect(groupPermissions(['network.fetch', 'storage.read', 'made.up', 'network.gateway', 'storage.read']).map((g) => [g.category, g.permissions.map((p) => p.id)])).toEqual([
      ['network', ['network.fetch', 'network.gateway']],
      ['storage', ['storage.read']],
    ]);
  });
});

describe('having and effective permissions', () => {
  const table: GrantTable = {
    app: {
      'network.fetch': { appId: 'app', permission: 'network.fetch', status: 'granted', grantedAt: 1 },
      'storage.read': { appId: 'app', permission: 'storage.read', status: 'denied' },
      'crypto.sign': { appId: 'app', permission: 'crypto.sign', status: 'granted', expiresAt: NOW - 1 },
      'crypto.read': { appId: 'app', permission: 'crypto.read', status: 'revoked' },
    },
  };

  it.each([
    ['network.fetch', true],
    ['storage.read', false], // denied although granted by default
    ['storage.write', true], // no record: the default
    ['crypto.sign', false], // expired
    ['crypto.read', false],
    ['crypto.encrypt', false],
    ['made.up', false],
  ])('%s held: %s', (permission, held) => {
    expect(hasPermission(table, 'app', permission, NOW)).toBe(held);
  });

  it('is effective only when the manifest declares it too', () => {
    expect(isEffective(table, 'app', ['network.fetch'], 'network.fetch', NOW)).toBe(true);
    expect(isEffective(table, 'app', [], 'storage.write', NOW)).toBe(false);
    expect(isEffective(table, 'app', null, 'storage.write', NOW)).toBe(false);
  });

  it('a load grants what is declared and has no record, never over a denial or revocation', () => {
    expect(permissionsToGrantOnLoad(table, 'app', ['network.fetch', 'storage.read', 'crypto.read', 'storage.write', 'ui.camera'])).toEqual(['storage.write', 'ui.camera']);
  });

  it('revoking a permission without a record leaves it without one; revoking all turns every record to revoked', () => {
    expect(applyRevocation({}, 'app', 'storage.read')).toEqual({});
    const revoked = applyRevokeAll(applyDenial(applyGrant({}, 'app', 'a', NOW), 'app', 'b'), 'app');
    expect(Object.values(revoked.app).map((r) => r.status)).toEqual(['revoked', 'revoked']);
    expect(revoked.app.a.grantedAt).toBe(NOW);
  });
});

describe('grant store', () => {
  function memoryStorage(initial: Record<string, string> = {}) {
    const items = new Map(Object.entries(initial));
    return { getItem: (k: string) => items.get(k) ?? null, setItem: (k: string, v: string) => void items.set(k, v), items };
  }

  it('persists every change under "veyrasys-permissions" and reads it back', () => {
    const storage = memoryStorage();
    const store = createPermissionStore({ storage, now: () => NOW });
    store.getState().grantPermission('io.a.b', 'network.fetch');
    store.getState().denyPermission('io.a.b', 'crypto.sign');
    expect(JSON.parse(storage.items.get(PERMISSIONS_STORAGE_KEY)!)).toEqual({
      state: { permissions: { 'io.a.b': { 'network.fetch': { appId: 'io.a.b', permission: 'network.fetch', status: 'granted', grantedAt: NOW }, 'crypto.sign': { appId: 'io.a.b', permission: 'crypto.sign', status: 'denied' } } } },
      version: 0,
    });
    const again = createPermissionStore({ storage });
    expect(again.getState().getPermissionStatus('io.a.b', 'crypto.sign')).toBe('denied');
    expect(again.getState().missingPermissions('io.a.b', ['network.fetch', 'crypto.sign', 'storage.read'])).toEqual(['crypto.sign']);
  });

  it('moves legacy grants to the current id; a record under the current id wins; the legacy map goes', () => {
    const table: GrantTable = {
      'tech.veyrainc.notes': {
        'crypto.sign': { appId: 'tech.veyrainc.notes', permission: 'crypto.sign', status: 'granted' },
        'network.fetch': { appId: 'tech.veyrainc.notes', permission: 'network.fetch', status: 'granted' },
      },
      'io.veyra.notes': { 'crypto.sign': { appId: 'io.veyra.notes', permission: 'crypto.sign', status: 'denied' } },
    };
    const store = createPermissionStore({ storage: memoryStorage({ [PERMISSIONS_STORAGE_KEY]: serializeGrantTable(table) }) });
    expect(store.getState().migrateLegacyLocalGrants()).toBe(1);
    expect(store.getState().permissions).toEqual({
      'io.veyra.notes': {
        'crypto.sign': { appId: 'io.veyra.notes', permission: 'crypto.sign', status: 'denied' },
        'network.fetch': { appId: 'io.veyra.notes', permission: 'network.fetch', status: 'granted' },
      },
    });
    expect(migrateLegacyGrants(store.getState().permissions).migrated).toBe(0);
  });

  it('reads any stored text without throwing; what it keeps are well-formed records', () => {
    fc.assert(
      fc.property(fc.oneof(fc.string(), fc.json(), fc.jsonValue().map((v) => JSON.stringify({ state: { permissions: v } }))), (text) => {
        const table = parseGrantTable(text);
        for (const [appId, records] of Object.entries(table)) {
          for (const [permission, record] of Object.entries(records)) {
            expect(record.appId).toBe(appId);
            expect(record.permission).toBe(permission);
            expect(['granted', 'denied', 'revoked']).toContain(record.status);
          }
        }
      }),
    );
    expect(parseGrantTable('{"state":{"permissions":{"__proto__":{"x":{"status":"granted"}}}}}')).toEqual({});
  });
});
