import { beforeAll, describe, expect, it, vi } from 'vitest';
import { setLogLevel } from '../../observability/logger';
import type { AccountDataClient } from '../accountData';
import type { VeyraSysApp } from '../types';
import { createInstalledAppsRegistry } from './installedApps';

const storeApp = (id: string): VeyraSysApp => ({ id, name: id, version: '1.0', type: 'standalone', icon: '', author: 'A', description: 'd', category: 'x', permissions: [] });

function fakeClient(content?: unknown) {
  const writes: Array<Record<string, unknown>> = [];
  let fail = false;
  const client: AccountDataClient = {
    readAccountData: () => content,
    writeAccountData: vi.fn(async (_type: string, record: Record<string, unknown>) => {
      if (fail) throw new Error('offline');
      writes.push(JSON.parse(JSON.stringify(record)));
    }),
  };
  return { client, writes, failNext: (on = true) => (fail = on) };
}

function registry(content?: unknown) {
  const installed = vi.fn();
  const uninstalled = vi.fn();
  const store = createInstalledAppsRegistry({ now: () => 100, onInstalled: installed, onUninstalled: uninstalled });
  const fake = fakeClient(content);
  store.getState().init(fake.client);
  return { store, ops: () => store.getState(), ...fake, installed, uninstalled };
}

beforeAll(() => setLogLevel('none'));

describe('installed-apps registry', () => {
  it('installs with the next order and writes the whole record; after removing every app the order starts at 1 again', async () => {
    const r = registry();
    await r.ops().installApp(storeApp('a.a'));
    await r.ops().installApp(storeApp('b.b'));
    expect(r.writes.at(-1)).toEqual({ apps: expect.objectContaining({ 'a.a': expect.objectContaining({ order: 1, installedAt: 100 }), 'b.b': expect.objectContaining({ order: 2 }) }), pinnedAppIds: [], archivedAppIds: [] });
    await r.ops().uninstallApp('a.a');
    await r.ops().uninstallApp('b.b');
    await r.ops().installApp(storeApp('c.c'));
    expect(r.ops().getInstalledApp('c.c')?.order).toBe(1);
    expect(r.installed).toHaveBeenCalledTimes(3);
    expect(r.uninstalled).toHaveBeenCalledTimes(2);
  });

  it('pin, archive and their guards', async () => {
    const r = registry({ apps: { 'a.a': { name: 'A' }, 'b.b': { name: 'B' } }, pinnedAppIds: [], archivedAppIds: ['b.b'] });
    await r.ops().pinApp('b.b'); // archived: nothing
    await r.ops().pinApp('zz.zz'); // not installed: nothing
    expect(r.writes).toHaveLength(0);
    await r.ops().pinApp('a.a');
    await r.ops().archiveApp('a.a'); // archiving a pinned app unpins it
    expect(r.ops()).toMatchObject({ pinnedAppIds: [], archivedAppIds: ['b.b', 'a.a'] });
    await r.ops().unarchiveApp('b.b');
    expect(r.ops().getInstalledAppsList().map((a) => a.id)).toEqual(['b.b']);
    expect(r.ops().getArchivedAppsList().map((a) => a.id)).toEqual(['a.a']);
  });

  it('a failed install write removes the app again; a failed reorder keeps the new order; a failed uninstall restores all three fields', async () => {
    const r = registry({ apps: { 'a.a': { name: 'A' }, 'b.b': { name: 'B' } }, pinnedAppIds: ['a.a', 'b.b'], archivedAppIds: [] });
    r.failNext();
    await r.ops().installApp(storeApp('c.c'));
    expect(r.ops().isInstalled('c.c')).toBe(false);
    expect(r.installed).not.toHaveBeenCalled();
    await r.ops().reorderPinnedApps(['b.b', 'a.a']);
    expect(r.ops().pinnedAppIds).toEqual(['b.b', 'a.a']);
    await r.ops().uninstallApp('a.a');
    expect(r.ops()).toMatchObject({ pinnedAppIds: ['b.b', 'a.a'], archivedAppIds: [] });
    expect(r.ops().isInstalled('a.a')).toBe(true);
    expect(r.uninstalled).not.toHaveBeenCalled();
  });

  it('reordering keeps only installed, unarchived ids, each once', async () => {
    const r = registry({ apps: { 'a.a': {}, 'b.b': {}, 'c.c': {} }, pinnedAppIds: ['a.a'], archivedAppIds: ['c.c'] });
    await r.ops().reorderPinnedApps(['b.b', 'b.b', 'c.c', 'evil.app', 'a.a']);
    expect(r.writes.at(-1)?.pinnedAppIds).toEqual(['b.b', 'a.a']);
  });

  it('incoming account data replaces the lists wholesale; content without `apps` changes nothing', () => {
    const r = registry({ apps: { 'a.a': {} } });
    r.ops().syncFromAccountData({});
    r.ops().syncFromAccountData({ apps: 'nope' });
    expect(Object.keys(r.ops().apps)).toEqual(['a.a']);
    r.ops().syncFromAccountData({ apps: { 'b.b': {} }, pinnedAppIds: ['b.b'] });
    expect(r.ops()).toMatchObject({ pinnedAppIds: ['b.b'], archivedAppIds: [] });
    expect(Object.keys(r.ops().apps)).toEqual(['b.b']);
  });

  it('quick changes are written one after the other, the last with the newest record; what the server sends meanwhile does not undo them', async () => {
    const started: Array<{ record: Record<string, unknown>; finish: () => void }> = [];
    const client: AccountDataClient = {
      readAccountData: () => ({ apps: { 'a.a': {}, 'b.b': {}, 'c.c': {} }, pinnedAppIds: ['a.a', 'b.b', 'c.c'], archivedAppIds: [] }),
      writeAccountData: (_type: string, record: Record<string, unknown>) =>
        new Promise<void>((finish) => started.push({ record: JSON.parse(JSON.stringify(record)), finish })),
    };
    const store = createInstalledAppsRegistry({ now: () => 100 });
    store.getState().init(client);
    const first = store.getState().reorderPinnedApps(['c.c', 'a.a', 'b.b']);
    const second = store.getState().reorderPinnedApps(['c.c', 'b.b', 'a.a']);
    await Promise.resolve();
    expect(started).toHaveLength(1);
    // The server's copy of the first write arrives while the second waits.
    store.getState().syncFromAccountData({ apps: { 'a.a': {}, 'b.b': {}, 'c.c': {} }, pinnedAppIds: ['c.c', 'a.a', 'b.b'] });
    expect(store.getState().pinnedAppIds).toEqual(['c.c', 'b.b', 'a.a']);
    started[0].finish();
    await first;
    await vi.waitFor(() => expect(started).toHaveLength(2));
    expect(started[1].record.pinnedAppIds).toEqual(['c.c', 'b.b', 'a.a']);
    started[1].finish();
    await second;
    store.getState().syncFromAccountData({ apps: { 'a.a': {}, 'b.b': {}, 'c.c': {} }, pinnedAppIds: ['c.c', 'b.b', 'a.a'] });
    expect(store.getState().pinnedAppIds).toEqual(['c.c', 'b.b', 'a.a']);
  });

  it('updateApp merges changes but never the id; updateLastUsed only for installed apps', async () => {
    const r = registry({ apps: { 'a.a': { name: 'A' } } });
    await r.ops().updateApp('a.a', { type: 'provider', id: 'x.x' } as never);
    await r.ops().updateLastUsed('a.a');
    await r.ops().updateLastUsed('nope.nope');
    expect(r.ops().getInstalledApp('a.a')).toMatchObject({ id: 'a.a', type: 'provider', lastUsedAt: 100 });
    expect(r.writes).toHaveLength(2);
  });
});
