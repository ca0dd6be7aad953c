// The user's installed Veyra Sys apps, mirrored from the account data
// "io.veyra.sys.installed_apps". Every change is applied locally at once,
// then the whole record is written; a failed write puts back what the
// operation changed (where the operation reverts at all).
import { createStore } from 'zustand/vanilla';
import { createLogger } from '../../observability/logger';
import { serialRecordWrites, type AccountDataClient } from '../accountData';
import { VEYRASYS_CONFIG } from '../config';
import { parseInstalledAppsData } from '../parse';
import { reportInstall, reportUninstall } from '../storeClient';
import type { InstalledApp, InstalledAppsData, VeyraSysApp } from '../types';
import { archivedList, displayOrder, installedRecordFor, nextOrder, sanitizePinnedOrder } from './rules';

const log = createLogger('VeyraSys Registry');

export interface InstalledAppsState extends InstalledAppsData {
  matrixClient: AccountDataClient | null;
}

export interface InstalledAppsOps {
  init(client: AccountDataClient): void;
  syncFromAccountData(content: unknown): void;
  installApp(storeApp: VeyraSysApp): Promise<void>;
  uninstallApp(id: string): Promise<void>;
  updateLastUsed(id: string): Promise<void>;
  pinApp(id: string): Promise<void>;
  unpinApp(id: string): Promise<void>;
  reorderPinnedApps(ids: readonly string[]): Promise<void>;
  archiveApp(id: string): Promise<void>;
  unarchiveApp(id: string): Promise<void>;
  updateApp(id: string, changes: Partial<Omit<InstalledApp, 'id'>>): Promise<void>;
  isInstalled(id: string): boolean;
  getInstalledApp(id: string): InstalledApp | undefined;
  isPinned(id: string): boolean;
  isArchived(id: string): boolean;
  getInstalledAppsList(): InstalledApp[];
  getArchivedAppsList(): InstalledApp[];
}

export type InstalledAppsStore = InstalledAppsState & InstalledAppsOps;

export interface RegistryDeps {
  now?: () => number;
  onInstalled?: (id: string) => void;
  onUninstalled?: (id: string) => void;
}

const has = (apps: Record<string, InstalledApp>, id: string) => Object.prototype.hasOwnProperty.call(apps, id);
type Fields = Pick<InstalledAppsData, 'apps' | 'pinnedAppIds' | 'archivedAppIds'>;

export function createInstalledAppsRegistry(deps: RegistryDeps = {}) {
  const now = deps.now ?? Date.now;
  const onInstalled = deps.onInstalled ?? ((id: string) => void reportInstall(id));
  const onUninstalled = deps.onUninstalled ?? ((id: string) => void reportUninstall(id));

  return createStore<InstalledAppsStore>()((set, get) => {
    const data = (): InstalledAppsData => {
      const { apps, pinnedAppIds, archivedAppIds } = get();
      return { apps, pinnedAppIds, archivedAppIds };
    };

    const writes = serialRecordWrites();

    /** Applies `next`, writes the whole record and, on failure, puts back the fields listed in `revert`. */
    async function change(operation: string, next: Partial<Fields>, revert: ReadonlyArray<keyof Fields>): Promise<boolean> {
      const before = data();
      set(next);
      const client = get().matrixClient;
      if (!client) return true;
      try {
        await writes.write(() => client.writeAccountData(VEYRASYS_CONFIG.ACCOUNT_DATA_TYPE, { ...data() }));
        return true;
      } catch (error) {
        log.error(`${operation} failed to save:`, error);
        if (revert.length > 0) set(Object.fromEntries(revert.map((field) => [field, before[field]])) as Partial<Fields>);
        return false;
      }
    }

    return {
      apps: {},
      pinnedAppIds: [],
      archivedAppIds: [],
      matrixClient: null,

      init(client) {
        set({ matrixClient: client });
        try {
          const parsed = parseInstalledAppsData(client.readAccountData(VEYRASYS_CONFIG.ACCOUNT_DATA_TYPE));
          if (parsed) set(parsed);
        } catch (error) {
          log.error('Failed to read installed apps:', error);
        }
      },

      syncFromAccountData(content) {
        // The last of our own writes brings the record back.
        if (writes.busy) return;
        const parsed = parseInstalledAppsData(content);
        if (parsed) set(parsed);
      },

      async installApp(storeApp) {
        const { apps } = get();
        const record = installedRecordFor(storeApp, nextOrder(Object.values(apps)), now());
        if (await change('installApp', { apps: { ...apps, [storeApp.id]: record } }, ['apps'])) {
          if (get().matrixClient) onInstalled(storeApp.id);
        }
      },

      async uninstallApp(id) {
        const { apps, pinnedAppIds, archivedAppIds } = get();
        const rest = { ...apps };
        delete rest[id];
        const next = {
          apps: rest,
          pinnedAppIds: pinnedAppIds.filter((p) => p !== id),
          archivedAppIds: archivedAppIds.filter((a) => a !== id),
        };
        if (await change('uninstallApp', next, ['apps', 'pinnedAppIds', 'archivedAppIds'])) {
          if (get().matrixClient) onUninstalled(id);
        }
      },

      async updateLastUsed(id) {
        const { apps } = get();
        if (!has(apps, id)) return;
        await change('updateLastUsed', { apps: { ...apps, [id]: { ...apps[id], lastUsedAt: now() } } }, []);
      },

      async pinApp(id) {
        const { apps, pinnedAppIds, archivedAppIds } = get();
        if (!has(apps, id) || pinnedAppIds.includes(id) || archivedAppIds.includes(id)) return;
        await change('pinApp', { pinnedAppIds: [...pinnedAppIds, id] }, ['pinnedAppIds']);
      },

      async unpinApp(id) {
        const { pinnedAppIds } = get();
        if (!pinnedAppIds.includes(id)) return;
        await change('unpinApp', { pinnedAppIds: pinnedAppIds.filter((p) => p !== id) }, ['pinnedAppIds']);
      },

      async reorderPinnedApps(ids) {
        await change('reorderPinnedApps', { pinnedAppIds: sanitizePinnedOrder(ids, data()) }, []);
      },

      async archiveApp(id) {
        const { apps, pinnedAppIds, archivedAppIds } = get();
        if (!has(apps, id) || archivedAppIds.includes(id)) return;
        await change(
          'archiveApp',
          { pinnedAppIds: pinnedAppIds.filter((p) => p !== id), archivedAppIds: [...archivedAppIds, id] },
          ['pinnedAppIds', 'archivedAppIds'],
        );
      },

      async unarchiveApp(id) {
        const { archivedAppIds } = get();
        if (!archivedAppIds.includes(id)) return;
        await change('unarchiveApp', { archivedAppIds: archivedAppIds.filter((a) => a !== id) }, ['archivedAppIds']);
      },

      async updateApp(id, changes) {
        const { apps } = get();
        if (!has(apps, id)) return;
        await change('updateApp', { apps: { ...apps, [id]: { ...apps[id], ...changes, id } } }, ['apps']);
      },

      isInstalled: (id) => has(get().apps, id),
      getInstalledApp: (id) => (has(get().apps, id) ? get().apps[id] : undefined),
      isPinned: (id) => get().pinnedAppIds.includes(id),
      isArchived: (id) => get().archivedAppIds.includes(id),
      getInstalledAppsList: () => displayOrder(get().apps, get().pinnedAppIds, get().archivedAppIds),
      getArchivedAppsList: () => archivedList(data()),
    };
  });
}

export type InstalledAppsRegistry = ReturnType<typeof createInstalledAppsRegistry>;

/** The registry of this page. */
export const installedAppsRegistry: InstalledAppsRegistry = createInstalledAppsRegistry();
