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
import { getBytes } from '../../../system/client/http';

export interface AppsTestHooks {
  registry: typeof installedAppsRegistry;
  permissions: typeof permissionStore;
  /** Installs a catalogue app as the install dialog does, without the dialog. */
  install(appId: string): Promise<boolean>;
  /** Downloads, verifies and loads a bundle. */
  loadBundle(appId: string): Promise<{ verified: boolean; exports: string[] }>;
  /** Downloads a bundle, then times its verification and loading on their own (benchmarks). */
  measureLoad(appId: string): Promise<{ bytes: number; downloadMs: number; afterDownloadMs: number; verified: boolean }>;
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
    async measureLoad(appId) {
      const url = getBundleUrl(appId);
      const t0 = performance.now();
      const { status, data } = await getBytes(url, { acceptAnyStatus: true });
      const text = new TextDecoder().decode(data);
      const t1 = performance.now();
      const { verified } = await loadVeyraSysBundle(appId, url, {}, { fetchBundle: async () => ({ status, statusText: '', text }) });
      return { bytes: data.byteLength, downloadMs: t1 - t0, afterDownloadMs: performance.now() - t1, verified };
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
