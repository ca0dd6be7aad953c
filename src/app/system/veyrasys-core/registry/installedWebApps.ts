// The user's installed community web apps ("io.veyra.sys.installed_webapps"),
// and the in-memory list of the ones open right now.
import { createStore } from 'zustand/vanilla';
import { createLogger } from '../../observability/logger';
import { serialRecordWrites, type AccountDataClient } from '../accountData';
import { VEYRASYS_CONFIG } from '../config';
import { parseInstalledWebAppsData } from '../parse';
import type { InstalledWebApp, InstalledWebAppsData, OpenWebApp, WebAppInstallInfo } from '../types';
import { displayOrder, nextOrder } from './rules';

const log = createLogger('VeyraSys WebApps');

export interface InstalledWebAppsState extends InstalledWebAppsData {
  matrixClient: AccountDataClient | null;
}

export interface InstalledWebAppsOps {
  init(client: AccountDataClient): void;
  syncFromAccountData(content: unknown): void;
  installWebApp(info: WebAppInstallInfo): Promise<void>;
  uninstallWebApp(id: string): Promise<void>;
  updateLastUsed(id: string): Promise<void>;
  pinWebApp(id: string): Promise<void>;
  unpinWebApp(id: string): Promise<void>;
  reorderPinnedWebApps(ids: readonly string[]): Promise<void>;
  isInstalled(id: string): boolean;
  isPinned(id: string): boolean;
  getInstalledWebApp(id: string): InstalledWebApp | undefined;
  getInstalledWebAppsList(): InstalledWebApp[];
}

const has = (webapps: Record<string, InstalledWebApp>, id: string) => Object.prototype.hasOwnProperty.call(webapps, id);
type Fields = Pick<InstalledWebAppsData, 'webapps' | 'pinnedWebAppIds'>;

export function createInstalledWebAppsRegistry(now: () => number = Date.now) {
  return createStore<InstalledWebAppsState & InstalledWebAppsOps>()((set, get) => {
    const writes = serialRecordWrites();

    async function change(operation: string, next: Partial<Fields>, revert: ReadonlyArray<keyof Fields>): Promise<void> {
      const before = { webapps: get().webapps, pinnedWebAppIds: get().pinnedWebAppIds };
      set(next);
      const client = get().matrixClient;
      if (!client) return;
      try {
        await writes.write(() =>
          client.writeAccountData(VEYRASYS_CONFIG.WEBAPPS_ACCOUNT_DATA_TYPE, {
            webapps: get().webapps,
            pinnedWebAppIds: get().pinnedWebAppIds,
          }),
        );
      } catch (error) {
        log.error(`${operation} failed to save:`, error);
        if (revert.length > 0) set(Object.fromEntries(revert.map((field) => [field, before[field]])) as Partial<Fields>);
      }
    }

    return {
      webapps: {},
      pinnedWebAppIds: [],
      matrixClient: null,
      init(client) {
        set({ matrixClient: client });
        try {
          const parsed = parseInstalledWebAppsData(client.readAccountData(VEYRASYS_CONFIG.WEBAPPS_ACCOUNT_DATA_TYPE));
          if (parsed) set(parsed);
        } catch (error) {
          log.error('Failed to read installed web apps:', error);
        }
      },
      syncFromAccountData(content) {
        // An earlier write's copy from the server must not undo a later local change.
        if (writes.busy) return;
        const parsed = parseInstalledWebAppsData(content);
        if (parsed) set(parsed);
      },
      async installWebApp(info) {
        const { webapps } = get();
        const record: InstalledWebApp = {
          id: info.webapp_id,
          name: info.name,
          url: info.url,
          installedAt: now(),
          order: nextOrder(Object.values(webapps)),
        };
        if (info.description !== undefined) record.description = info.description;
        if (info.icon_url) record.iconUrl = info.icon_url;
        await change('installWebApp', { webapps: { ...webapps, [info.webapp_id]: record } }, ['webapps']);
      },
      async uninstallWebApp(id) {
        const rest = { ...get().webapps };
        delete rest[id];
        await change('uninstallWebApp', { webapps: rest, pinnedWebAppIds: get().pinnedWebAppIds.filter((p) => p !== id) }, [
          'webapps',
          'pinnedWebAppIds',
        ]);
      },
      async updateLastUsed(id) {
        const { webapps } = get();
        if (!has(webapps, id)) return;
        await change('updateLastUsed', { webapps: { ...webapps, [id]: { ...webapps[id], lastUsedAt: now() } } }, []);
      },
      async pinWebApp(id) {
        const { webapps, pinnedWebAppIds } = get();
        if (!has(webapps, id) || pinnedWebAppIds.includes(id)) return;
        await change('pinWebApp', { pinnedWebAppIds: [...pinnedWebAppIds, id] }, ['pinnedWebAppIds']);
      },
      async unpinWebApp(id) {
        if (!get().pinnedWebAppIds.includes(id)) return;
        await change('unpinWebApp', { pinnedWebAppIds: get().pinnedWebAppIds.filter((p) => p !== id) }, ['pinnedWebAppIds']);
      },
      async reorderPinnedWebApps(ids) {
        const { webapps } = get();
        const clean = [...new Set(ids)].filter((id) => has(webapps, id));
        await change('reorderPinnedWebApps', { pinnedWebAppIds: clean }, []);
      },
      isInstalled: (id) => has(get().webapps, id),
      isPinned: (id) => get().pinnedWebAppIds.includes(id),
      getInstalledWebApp: (id) => (has(get().webapps, id) ? get().webapps[id] : undefined),
      getInstalledWebAppsList: () => displayOrder(get().webapps, get().pinnedWebAppIds),
    };
  });
}

export const installedWebAppsRegistry = createInstalledWebAppsRegistry();

// -- open web apps (memory only) ---------------------------------------------------

export interface OpenWebAppsState {
  openWebApps: OpenWebApp[];
  activeWebAppId: string | null;
  openWebApp(webapp: Omit<OpenWebApp, 'openedAt'>): void;
  closeWebApp(id: string): void;
  minimizeWebApp(): void;
  activateWebApp(id: string): void;
  closeAllWebApps(): void;
  isOpen(id: string): boolean;
  isActive(id: string): boolean;
  getOpenWebApp(id: string): OpenWebApp | undefined;
}

export function createOpenWebApps(now: () => number = Date.now) {
  return createStore<OpenWebAppsState>()((set, get) => ({
    openWebApps: [],
    activeWebAppId: null,
    openWebApp(webapp) {
      if (get().openWebApps.some((w) => w.id === webapp.id)) {
        set({ activeWebAppId: webapp.id });
        return;
      }
      set({ openWebApps: [...get().openWebApps, { ...webapp, openedAt: now() }], activeWebAppId: webapp.id });
    },
    closeWebApp(id) {
      set({
        openWebApps: get().openWebApps.filter((w) => w.id !== id),
        activeWebAppId: get().activeWebAppId === id ? null : get().activeWebAppId,
      });
    },
    minimizeWebApp: () => set({ activeWebAppId: null }),
    activateWebApp(id) {
      if (get().openWebApps.some((w) => w.id === id)) set({ activeWebAppId: id });
    },
    closeAllWebApps: () => set({ openWebApps: [], activeWebAppId: null }),
    isOpen: (id) => get().openWebApps.some((w) => w.id === id),
    isActive: (id) => get().activeWebAppId === id,
    getOpenWebApp: (id) => get().openWebApps.find((w) => w.id === id),
  }));
}

export const openWebApps = createOpenWebApps();
