import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { automaticNavigationItem, checkedInlineRegistration, providerAppIds, removeAppRegistrations, watchRegistryForProviders } from './providerApps';
import { createInstalledAppsRegistry } from './registry/installedApps';
import { createProviderStore } from './providers';
import type { AppManifest, InstalledApp } from './types';

const app = (id: string, type?: string): InstalledApp => ({ id, name: id, version: '1', icon: '', author: '', description: '', installedAt: 0, ...(type ? { type } : {}) });
const manifest = (extra: Partial<AppManifest> = {}): AppManifest => ({ type: 'provider', permissions: [], ...extra });

describe('provider apps', () => {
  it('are the installed apps of kind "provider" that are not archived', () => {
    const apps = { 'a.p': app('a.p', 'provider'), 'b.s': app('b.s', 'standalone'), 'c.p': app('c.p', 'provider'), 'd.old': app('d.old') };
    expect(providerAppIds(apps, ['c.p'])).toEqual(['a.p']);
    expect(providerAppIds(apps, [])).toEqual(['a.p', 'c.p']);
  });
});

describe('automatic navigation item', () => {
  it.each([
    {
      name: 'full menu',
      m: manifest({ name: 'Board', icon: 'Kanban', navigation_menu: { id: 'nav-1', title: 'My board', icon: 'Star', priority: 7 } }),
      item: { id: 'nav-1', appId: 'x.app', title: 'My board', icon: 'Star', order: 7 },
    },
    {
      name: 'defaults from the manifest and the app id',
      m: manifest({ name: 'Board', icon: 'Kanban', navigation_menu: { priority: 0 } }),
      item: { id: 'x.app-nav', appId: 'x.app', title: 'Board', icon: 'Kanban', order: 50 },
    },
    { name: 'nothing named at all', m: manifest({ navigation_menu: {} }), item: { id: 'x.app-nav', appId: 'x.app', title: 'x.app', icon: 'Box', order: 50 } },
  ])('$name', ({ m, item }) => {
    expect(automaticNavigationItem('x.app', m, true, [])).toEqual(item);
  });

  it.each([
    ['not a provider', manifest({ type: 'standalone', navigation_menu: {} }), true, []],
    ['no menu', manifest(), true, []],
    ['full-screen component only from the older export', manifest({ navigation_menu: {} }), false, []],
    ['the wanted id exists', manifest({ navigation_menu: { id: 'n' } }), true, [{ id: 'n', appId: 'other', title: 'O', icon: 'Box' }]],
    ['the app already has an item', manifest({ navigation_menu: { id: 'n' } }), true, [{ id: 'own', appId: 'x.app', title: 'O', icon: 'Box' }]],
    ['no manifest', null, true, []],
  ])('none when %s', (_name, m, explicit, existing) => {
    expect(automaticNavigationItem('x.app', m, explicit as boolean, existing)).toBeNull();
  });
});

describe('inline panel registrations from apps', () => {
  it('keeps what the screens draw and makes the availability check strictly boolean', () => {
    const panel = checkedInlineRegistration({ id: 'p', title: 42, icon: '', position: 'before_search', priority: 3, displayMode: 'compact', isAvailable: (r: string) => (r === '!a' ? 1 : true) }, 'x.app');
    expect(panel).toMatchObject({ id: 'p', title: 'p', icon: 'Box', position: 'before_search', priority: 3, displayMode: 'compact', appId: 'x.app' });
    expect([panel.isAvailable!('!a'), panel.isAvailable!('!b')]).toEqual([false, true]);
    expect(() => checkedInlineRegistration({ title: 'no id' }, 'x')).toThrow('needs an id');
    expect(() => checkedInlineRegistration('panel', 'x')).toThrow('must be an object');
  });

  it('never throws anything but its own refusal, and what it keeps is drawable text', () => {
    fc.assert(
      fc.property(fc.anything(), (raw) => {
        try {
          const panel = checkedInlineRegistration(raw, 'x.app');
          expect(typeof panel.id).toBe('string');
          expect(typeof panel.title).toBe('string');
          expect(typeof panel.icon).toBe('string');
          expect(typeof panel.position).toBe('string');
          expect(panel.title.length).toBeLessThanOrEqual(200);
        } catch (error) {
          expect((error as Error).message).toMatch(/inline panel registration/);
        }
      }),
    );
  });
});

describe('an app leaving the registry', () => {
  it('takes its rail items and header panels with it, and only its own', async () => {
    const registry = createInstalledAppsRegistry({ onInstalled: () => undefined, onUninstalled: () => undefined });
    const providers = createProviderStore();
    const stop = watchRegistryForProviders(registry, providers);
    const store = { id: 'x.prov', name: 'P', version: '1', type: 'provider', icon: '', author: '', description: '', category: '', permissions: [] };
    await registry.getState().installApp(store);
    await registry.getState().installApp({ ...store, id: 'y.other' });
    const s = () => providers.getState();
    s().registerNavigationMenuItem({ id: 'n1', title: 'N', icon: 'Box', appId: 'x.prov' });
    s().registerNavigationMenuItem({ id: 'n2', title: 'N', icon: 'Box', appId: 'y.other' });
    s().registerChatHeaderInlinePanel('x.prov', { id: 'p', title: 'P', icon: 'Box', position: 'before_info' });
    s().registerChatHeaderInlinePanel('y.other', { id: 'q', title: 'Q', icon: 'Box', position: 'before_info' });

    await registry.getState().archiveApp('x.prov');
    expect(s().navigationMenuItems.map((i) => i.id)).toEqual(['n1', 'n2']);
    await registry.getState().uninstallApp('x.prov');
    expect(s().navigationMenuItems.map((i) => i.id)).toEqual(['n2']);
    expect(s().getInlinePanelById('x.prov', 'p')).toBeNull();
    expect(s().getInlinePanelById('y.other', 'q')).not.toBeNull();
    stop();
    removeAppRegistrations(s(), 'y.other');
    expect(s().navigationMenuItems).toEqual([]);
  });
});
