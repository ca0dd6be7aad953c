// Start-up of the app platform on the first prepared sync: legacy ids of the
// account and of this device move to the current prefix, the registries load,
// and every account receives the first-party apps once.
import { listDatabases } from '../../shared/utils/databases';
import { createLogger } from '../observability/logger';
import type { AccountDataClient } from './accountData';
import { BOOTSTRAP_VERSION, VEYRASYS_BUNDLE_PREFIX, VEYRASYS_CONFIG } from './config';
import { appDatabaseName, readAllEntries, writeEntries } from './appDatabase';
import { parseBootstrapVersion, parseInstalledAppsData } from './parse';
import type { InstalledAppsRegistry } from './registry/installedApps';
import { migrateLegacyIds, seedFirstPartyApps } from './registry/rules';
import type { InstalledAppsData } from './types';

const log = createLogger('Veyra Sys bootstrap');

const EMPTY: InstalledAppsData = { apps: {}, pinnedAppIds: [], archivedAppIds: [] };

function readInstalled(client: AccountDataClient): InstalledAppsData {
  return parseInstalledAppsData(client.readAccountData(VEYRASYS_CONFIG.ACCOUNT_DATA_TYPE)) ?? EMPTY;
}

/** Rewrites legacy ids in the installed-apps account data; true when it wrote. */
export async function maybeMigrateLegacyBundleIds(client: AccountDataClient, registry: InstalledAppsRegistry): Promise<boolean> {
  const migrated = migrateLegacyIds(readInstalled(client));
  if (!migrated) return false;
  try {
    await client.writeAccountData(VEYRASYS_CONFIG.ACCOUNT_DATA_TYPE, { ...migrated });
  } catch (error) {
    log.error('Failed to migrate legacy app ids:', error);
    return false;
  }
  registry.setState({ apps: migrated.apps, pinnedAppIds: migrated.pinnedAppIds, archivedAppIds: migrated.archivedAppIds });
  return true;
}

/** Seeds the first-party apps and prunes retired ones, once per account (seed version 2). */
export async function maybeBootstrapFirstPartyApps(client: AccountDataClient, registry: InstalledAppsRegistry, now: () => number = Date.now): Promise<void> {
  if (parseBootstrapVersion(client.readAccountData(VEYRASYS_CONFIG.BOOTSTRAP_ACCOUNT_DATA_TYPE)) >= BOOTSTRAP_VERSION) return;
  const seeded = seedFirstPartyApps(readInstalled(client), now());
  if (seeded) {
    try {
      await client.writeAccountData(VEYRASYS_CONFIG.ACCOUNT_DATA_TYPE, { ...seeded });
    } catch (error) {
      // The seed version stays, so the next start tries again.
      log.error('Failed to update first-party apps:', error);
      return;
    }
    registry.setState({ apps: seeded.apps, pinnedAppIds: seeded.pinnedAppIds, archivedAppIds: seeded.archivedAppIds });
  }
  try {
    await client.writeAccountData(VEYRASYS_CONFIG.BOOTSTRAP_ACCOUNT_DATA_TYPE, {
      version: BOOTSTRAP_VERSION,
      completedAt: new Date(now()).toISOString(),
    });
  } catch (error) {
    log.warn('Failed to record the seed version:', error);
  }
}

const LEGACY_DATA_PREFIX = 'tech.veyrainc.';

/** Copies each app's local database from its legacy id when the current one is empty. */
export async function migrateLegacyLocalAppData(installedIds: readonly string[], idb?: IDBFactory): Promise<void> {
  if (!idb && typeof indexedDB === 'undefined') return;
  const pairs = installedIds
    .filter((id) => id.startsWith(VEYRASYS_BUNDLE_PREFIX))
    .map((id) => [id, LEGACY_DATA_PREFIX + id.slice(VEYRASYS_BUNDLE_PREFIX.length)] as const);
  if (pairs.length === 0) return;
  // Reading a database creates it; ask first which legacy ones exist, where the web view can tell.
  const existing = await listDatabases(idb ?? indexedDB).catch(() => null);
  const readOrNone = (name: string) => readAllEntries(name, idb).catch(() => [] as Array<[string, unknown]>);
  await Promise.all(
    pairs.map(async ([id, legacyId]) => {
      if (existing && existing.length > 0 && !existing.includes(appDatabaseName(legacyId))) return;
      if ((await readOrNone(appDatabaseName(id))).length > 0) return;
      const entries = await readOrNone(appDatabaseName(legacyId));
      if (entries.length === 0) return;
      try {
        await writeEntries(appDatabaseName(id), entries, idb);
        log.info(`Copied ${entries.length} local entries of ${legacyId} to ${id}`);
      } catch {
        /* a failed copy is tried again at the next start */
      }
    }),
  );
}
