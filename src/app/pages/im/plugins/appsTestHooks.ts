// Test-only hooks of the app platform, present only in builds made with
// VEYRA_TEST_HOOKS=1 (browser tests and benchmarks): the registries, the
// grant store and the loader.
import {
  appPlatformStartup,
  fetchApps,
  installedAppsRegistry,
  loadVeyraSysBundle,
  getBundleUrl,
  installWithGrants,
  permissionStore,
  resetSigningKeyCache,
} from '../../../system/veyrasys-core';

export interface AppsTestHooks {
  registry: typeof installedAppsRegistry;
  permissions: typeof permissionStore;
  /** Installs a catalogue app as the install dialog does, without the dialog. */
  install(appId: string): Promise<boolean>;
  /** Downloads, verifies and loads a bundle. */
  loadBundle(appId: string): Promise<{ verified: boolean; exports: string[] }>;
  resetSigningKeyCache(): void;
  /** Resolves once the platform's start-up of this page has finished (false before it began). */
  started(): Promise<boolean>;
}

export function installAppsTestHooks(): void {
  const hooks: AppsTestHooks = {
    registry: installedAppsRegistry,
    permissions: permissionStore,
    async install(appId) {
      const app = (await fetchApps()).find((a) => a.id === appId);
      if (!app) throw new Error(`${appId} is not in the catalogue`);
      return installWithGrants(app);
    },
    async loadBundle(appId) {
      const { module, verified } = await loadVeyraSysBundle(appId, getBundleUrl(appId));
      return { verified, exports: Object.keys(module) };
    },
    resetSigningKeyCache,
    started: async () => {
      const startup = appPlatformStartup();
      if (!startup) return false;
      await startup;
      return true;
    },
  };
  const target = window as unknown as { __veyraTest?: Record<string, unknown> };
  target.__veyraTest = Object.assign(target.__veyraTest ?? {}, { apps: hooks });
}
