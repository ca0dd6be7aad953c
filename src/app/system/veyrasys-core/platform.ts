// The platform's start-up on the client's first prepared sync, and the
// account-data routing of the two registries.
import { ClientEvent, SyncState, type MatrixClient } from 'matrix-js-sdk';
import { setAccountDataHandler } from '../client/lifecycle/clientEvents';
import { createLogger } from '../observability/logger';
import { accountDataOf } from './accountData';
import { maybeBootstrapFirstPartyApps, maybeMigrateLegacyBundleIds, migrateLegacyLocalAppData } from './bootstrap';
import { VEYRASYS_CONFIG } from './config';
import { permissionStore, type PermissionStore } from './permissions/permissionStore';
import { installedAppsRegistry, type InstalledAppsRegistry } from './registry/installedApps';
import { installedWebAppsRegistry } from './registry/installedWebApps';
import { addedIds, removedIds } from './registry/rules';
import { initStatsApi } from './storeClient';
import type { VeyraSysApp } from './types';

const log = createLogger('VeyraSys');

/** Both registries follow their account data for the rest of the page's life. */
export function routeRegistryAccountData(): () => void {
  const offApps = setAccountDataHandler('io.veyra.sys.installed_apps', (content) => installedAppsRegistry.getState().syncFromAccountData(content));
  const offWebApps = setAccountDataHandler('io.veyra.sys.installed_webapps', (content) =>
    installedWebAppsRegistry.getState().syncFromAccountData(content),
  );
  return () => {
    offApps();
    offWebApps();
  };
}

/**
 * Grants follow the registry on this device too: an app that leaves it (on
 * any device) has its grants revoked here; an app that arrives again is a
 * fresh install, without the revocations of the earlier uninstall.
 */
export function watchRegistryForGrants(registry: InstalledAppsRegistry = installedAppsRegistry, permissions: PermissionStore = permissionStore): () => void {
  return registry.subscribe((next, previous) => {
    if (next.apps === previous.apps) return;
    for (const id of removedIds(previous.apps, next.apps)) permissions.getState().revokeAllPermissions(id);
    for (const id of addedIds(previous.apps, next.apps)) permissions.getState().clearRevokedPermissions(id);
  });
}

let started: MatrixClient | null = null;
let startup: Promise<void> | null = null;
let stopGrantWatch: (() => void) | null = null;

/** The running start-up, or null before the first prepared sync. */
export function appPlatformStartup(): Promise<void> | null {
  return startup;
}

/** Runs once per client start; later prepared states of the same client do nothing. */
export function startAppPlatform(client: MatrixClient): Promise<void> {
  if (started === client && startup) return startup;
  started = client;
  startup = runStartup(client);
  return startup;
}

async function runStartup(client: MatrixClient): Promise<void> {
  try {
    permissionStore.getState().migrateLegacyLocalGrants();
  } catch (error) {
    log.error('Legacy grant migration failed:', error);
  }
  const data = accountDataOf(client);
  initStatsApi(() => client.getUserId());
  // The lists show at once from what the client has; grants follow every change from here on.
  installedAppsRegistry.getState().init(data);
  installedWebAppsRegistry.getState().init(data);
  stopGrantWatch?.();
  stopGrantWatch = watchRegistryForGrants();
  // A first "prepared" may come from the client's cache, older than the account: nothing is
  // written before the server has been heard, or a stale record would overwrite a newer one.
  await waitForServerSync(client);
  try {
    await maybeMigrateLegacyBundleIds(data, installedAppsRegistry);
  } catch (error) {
    log.error('Legacy id migration failed:', error);
  }
  installedAppsRegistry.getState().init(data);
  installedWebAppsRegistry.getState().init(data);
  migrateLegacyLocalAppData(Object.keys(installedAppsRegistry.getState().apps)).catch((error: unknown) =>
    log.error('Copying legacy app data failed:', error),
  );
  try {
    await maybeBootstrapFirstPartyApps(data, installedAppsRegistry);
  } catch (error) {
    log.error('First-party seed failed:', error);
  }
}

type SyncWatcher = Pick<MatrixClient, 'getSyncState' | 'getSyncStateData' | 'on' | 'removeListener'>;

/** Resolves once the client has processed a sync from the server (not its cache). */
export function waitForServerSync(client: SyncWatcher): Promise<void> {
  const live = (state: SyncState | null, data?: { fromCache?: boolean } | null) =>
    (state === SyncState.Prepared || state === SyncState.Syncing) && data?.fromCache !== true;
  if (live(client.getSyncState(), client.getSyncStateData())) return Promise.resolve();
  return new Promise((resolve) => {
    const onSync = (state: SyncState, _previous: SyncState | null, data?: { fromCache?: boolean }) => {
      if (!live(state, data)) return;
      client.removeListener(ClientEvent.Sync, onSync);
      resolve();
    };
    client.on(ClientEvent.Sync, onSync);
  });
}

/**
 * Installing from the store: grants what the store record asks for (the user
 * has just agreed to that list), then installs. True when the app is
 * installed afterwards.
 */
export async function installWithGrants(app: VeyraSysApp): Promise<boolean> {
  const grants = permissionStore.getState();
  for (const permission of app.permissions) grants.grantPermission(app.id, permission);
  await installedAppsRegistry.getState().installApp(app);
  return installedAppsRegistry.getState().isInstalled(app.id);
}

/** Revokes the app's grants and uninstalls it; true when it is gone. */
export async function uninstallWithRevocation(appId: string): Promise<boolean> {
  permissionStore.getState().revokeAllPermissions(appId);
  await installedAppsRegistry.getState().uninstallApp(appId);
  return !installedAppsRegistry.getState().isInstalled(appId);
}
