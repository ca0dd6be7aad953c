import 'fake-indexeddb/auto';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { EventEmitter } from 'node:events';
import { ClientEvent, SyncState } from 'matrix-js-sdk';
import { setLogLevel } from '../observability/logger';
import type { AccountDataClient } from './accountData';
import { appDatabaseName, createIndexedDbStorage, writeEntries } from './appDatabase';
import { maybeBootstrapFirstPartyApps, maybeMigrateLegacyBundleIds, migrateLegacyLocalAppData } from './bootstrap';
import { createPermissionStore } from './permissions/permissionStore';
import { waitForServerSync, watchRegistryForGrants } from './platform';
import { createInstalledAppsRegistry } from './registry/installedApps';

beforeAll(() => setLogLevel('none'));

const APPS = 'io.veyra.sys.installed_apps';
const SEED = 'io.veyra.sys.bootstrap_version';

function account(initial: Record<string, unknown>, failing: string[] = []) {
  const data = new Map(Object.entries(initial));
  const writes: Array<[string, Record<string, unknown>]> = [];
  const client: AccountDataClient = {
    readAccountData: (type) => data.get(type),
    writeAccountData: async (type, content) => {
      if (failing.includes(type)) throw new Error('M_FORBIDDEN');
      writes.push([type, JSON.parse(JSON.stringify(content))]);
      data.set(type, content);
    },
  };
  return { client, writes, data };
}

describe('start-up rewrites of the account', () => {
  it('a new account is seeded once and records seed version 2; the next start writes nothing', async () => {
    const { client, writes } = account({});
    const registry = createInstalledAppsRegistry();
    await maybeBootstrapFirstPartyApps(client, registry, () => Date.parse('2026-12-15T10:00:00Z'));
    expect(writes.map(([type]) => type)).toEqual([APPS, SEED]);
    expect(writes[1][1]).toEqual({ version: 2, completedAt: '2026-12-15T10:00:00.000Z' });
    expect(Object.keys(registry.getState().apps)).toEqual(['io.veyra.ai', 'io.veyra.store']);
    await maybeBootstrapFirstPartyApps(client, registry);
    expect(await maybeMigrateLegacyBundleIds(client, registry)).toBe(false);
    expect(writes).toHaveLength(2);
  });

  it('a failed seed write leaves the seed version alone so the next start tries again', async () => {
    const { client, writes } = account({}, [APPS]);
    const registry = createInstalledAppsRegistry();
    await maybeBootstrapFirstPartyApps(client, registry);
    expect(writes).toEqual([]);
    expect(registry.getState().apps).toEqual({});
  });

  it('an account already at version 2 is not touched, even when the apps were removed by the user', async () => {
    const { client, writes } = account({ [SEED]: { version: 2 }, [APPS]: { apps: {} } });
    await maybeBootstrapFirstPartyApps(client, createInstalledAppsRegistry());
    expect(writes).toEqual([]);
  });

  it('legacy ids are rewritten once; a failed write leaves account and registry as they were', async () => {
    const legacy = { [APPS]: { apps: { 'tech.veyrainc.notes': { name: 'Notes' } }, pinnedAppIds: ['tech.veyrainc.notes'] } };
    const failing = account(legacy, [APPS]);
    const registry = createInstalledAppsRegistry();
    expect(await maybeMigrateLegacyBundleIds(failing.client, registry)).toBe(false);
    expect(registry.getState().apps).toEqual({});

    const ok = account(legacy);
    expect(await maybeMigrateLegacyBundleIds(ok.client, registry)).toBe(true);
    expect(registry.getState().pinnedAppIds).toEqual(['io.veyra.notes']);
    expect(Object.keys(ok.writes[0][1].apps as object)).toEqual(['io.veyra.notes']);
  });
});

describe('per-app local data', () => {
  it('copies a legacy database into an empty current one, never over entries already there', async () => {
    await writeEntries(appDatabaseName('tech.veyrainc.notes'), [['k', 'old'], ['n', 'v']]);
    await writeEntries(appDatabaseName('tech.veyrainc.chess'), [['board', 'legacy']]);
    await writeEntries(appDatabaseName('io.veyra.chess'), [['board', 'current']]);
    await migrateLegacyLocalAppData(['io.veyra.notes', 'io.veyra.chess', 'dev.other.app']);
    expect(await createIndexedDbStorage('io.veyra.notes').keys()).toEqual(['k', 'n']);
    expect(await createIndexedDbStorage('io.veyra.chess').get('board')).toBe('current');
    // The legacy database stays.
    expect(await createIndexedDbStorage('tech.veyrainc.notes').get('k')).toBe('old');
  });

  it('measures 2 × (key + value) per entry and keeps string values', async () => {
    const db = createIndexedDbStorage('io.size.test');
    await db.set('k', 'abc');
    expect(await db.size()).toBe(8);
    await db.set('k', 'abcd');
    await db.set('other', 'x');
    expect(await db.size()).toBe(10 + 12);
    await db.remove('other');
    expect(await db.keys()).toEqual(['k']);
    await db.clear();
    expect(await db.get('k')).toBeUndefined();
  });
});

describe('grants follow the registry', () => {
  it('an app leaving the registry (here or on another device) loses its grants; one arriving again starts afresh', () => {
    const registry = createInstalledAppsRegistry();
    const permissions = createPermissionStore({ storage: null });
    registry.getState().syncFromAccountData({ apps: { 'a.a': {}, 'b.b': {} } });
    const stop = watchRegistryForGrants(registry, permissions);
    permissions.getState().grantPermission('a.a', 'network.fetch');
    permissions.getState().denyPermission('a.a', 'crypto.sign');
    permissions.getState().grantPermission('b.b', 'network.fetch');

    registry.getState().syncFromAccountData({ apps: { 'b.b': {} } });
    expect(permissions.getState().getPermissionStatus('a.a', 'network.fetch')).toBe('revoked');
    expect(permissions.getState().getPermissionStatus('a.a', 'crypto.sign')).toBe('revoked');
    expect(permissions.getState().getPermissionStatus('b.b', 'network.fetch')).toBe('granted');

    registry.getState().syncFromAccountData({ apps: { 'a.a': {}, 'b.b': {} } });
    expect(permissions.getState().getPermissionStatus('a.a', 'network.fetch')).toBe('not_requested');
    expect(permissions.getState().getPermissionStatus('a.a', 'crypto.sign')).toBe('not_requested');
    stop();
  });
});

describe('waiting for the server', () => {
  function syncing(state: SyncState | null, fromCache: boolean) {
    const emitter = new EventEmitter();
    return Object.assign(emitter, { getSyncState: () => state, getSyncStateData: () => ({ fromCache }) }) as unknown as Parameters<typeof waitForServerSync>[0] & EventEmitter;
  }

  it('goes on at once after a sync from the server; after a cached "prepared" it waits for the next live sync', async () => {
    await waitForServerSync(syncing(SyncState.Prepared, false));
    const cached = syncing(SyncState.Prepared, true);
    const done = vi.fn();
    const waiting = waitForServerSync(cached).then(done);
    cached.emit(ClientEvent.Sync, SyncState.Prepared, null, { fromCache: true });
    cached.emit(ClientEvent.Sync, SyncState.Error, null, {});
    await Promise.resolve();
    expect(done).not.toHaveBeenCalled();
    cached.emit(ClientEvent.Sync, SyncState.Syncing, SyncState.Prepared, { fromCache: false });
    await waiting;
    expect(done).toHaveBeenCalled();
    expect(cached.listenerCount(ClientEvent.Sync)).toBe(0);
  });
});
