// One app instance's load: bundle and manifest, the grants its manifest
// declares, its translations, and the components to mount. A newer load (or
// the instance going away) makes an older one's late results count for nothing.
import { useCallback, useEffect, useState, type ComponentType } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { LANGUAGE } from '../../shared/i18n';
import { createLogger } from '../../system/observability/logger';
import {
  NOTES_BUNDLE_ID,
  automaticNavigationItem,
  ensureNotesVaultRoom,
  fetchAppLocale,
  fetchManifest,
  getBundleUrl,
  installedAppsRegistry,
  isValidBundleId,
  knownCatalogueVersion,
  loadVeyraSysBundle,
  permissionStore,
  permissionsToGrantOnLoad,
  primaryLanguage,
  resolveBundleId,
  targetLocale,
  type AppManifest,
} from '../../system/veyrasys-core';
import { providerStore } from '../../system/veyrasys-core/providers';
import { GENERIC_LOAD_ERROR, INVALID_ID_ERROR, NO_COMPONENT_ERROR, pickComponents, type AppComponents } from './rules';

const log = createLogger('VeyraSys Runtime');

export type AppComponent = ComponentType<any>;

export interface AppInstanceState {
  loading: boolean;
  error: string | null;
  verified: boolean;
  manifest: AppManifest | null;
  translations: Record<string, unknown> | null;
  appLanguage: string;
  components: AppComponents<AppComponent> | null;
  /** The id whose components are mounted; the instance is ready when it equals the wanted id. */
  loadedAppId: string | null;
}

const initialState = (): AppInstanceState => ({
  loading: true,
  error: null,
  verified: false,
  manifest: null,
  translations: null,
  appLanguage: primaryLanguage(LANGUAGE),
  components: null,
  loadedAppId: null,
});

/** Grants each permission the manifest declares that has no record yet (never over a denial or revocation). */
export function grantDeclaredPermissions(appId: string, manifest: AppManifest | null): void {
  if (!manifest) return;
  const store = permissionStore.getState();
  for (const permission of permissionsToGrantOnLoad(store.permissions, appId, manifest.permissions)) store.grantPermission(appId, permission);
}

/**
 * A provider app with a `navigation_menu` and an explicit full-screen
 * component gets its rail item when it loads (only while it is installed: a
 * late load of a just-removed app adds nothing).
 */
export function registerAutomaticNavigationItem(appId: string, manifest: AppManifest | null, explicitFullScreen: boolean): void {
  if (!installedAppsRegistry.getState().isInstalled(appId)) return;
  const store = providerStore.getState();
  const item = automaticNavigationItem(appId, manifest, explicitFullScreen, store.navigationMenuItems);
  if (item) store.registerNavigationMenuItem(item);
}

export function useAppInstance(appId: string, client: MatrixClient | null, onVerificationComplete?: (verified: boolean) => void) {
  const [state, setState] = useState<AppInstanceState>(initialState);
  const [attempt, setAttempt] = useState(0);
  // Components, error and verification go at once, in the same render as the new attempt.
  const retry = useCallback(() => {
    setState((s) => ({ ...initialState(), appLanguage: s.appLanguage }));
    setAttempt((n) => n + 1);
  }, []);

  useEffect(() => {
    let current = true;
    setState((s) => ({ ...initialState(), appLanguage: s.appLanguage }));
    (async () => {
      if (!isValidBundleId(appId)) throw new Error(INVALID_ID_ERROR);
      const resolved = resolveBundleId(appId);
      if (resolved === NOTES_BUNDLE_ID && client?.getAccessToken()) await ensureNotesVaultRoom(client);
      const [bundle, manifest] = await Promise.all([
        loadVeyraSysBundle(resolved, getBundleUrl(resolved), { expectedVersion: knownCatalogueVersion(resolved) }),
        fetchManifest(resolved),
      ]);
      if (!current) return;
      if (!manifest) log.warn(`${appId} has no manifest; it runs without permissions`);
      // Before anything of the app mounts: its start-up code already calls gated members.
      grantDeclaredPermissions(appId, manifest);

      let translations: Record<string, unknown> | null = null;
      let appLanguage = primaryLanguage(LANGUAGE);
      if (manifest?.locales) {
        const target = targetLocale(appLanguage, manifest.locales);
        if (target) {
          appLanguage = target;
          translations = await fetchAppLocale(resolved, target);
          if (!current) return;
        }
      }
      onVerificationComplete?.(bundle.verified);
      const components = pickComponents<AppComponent>(bundle.module);
      if (!components.main) throw new Error(NO_COMPONENT_ERROR);
      registerAutomaticNavigationItem(appId, manifest, components.explicitFullScreen);
      setState({ loading: false, error: null, verified: bundle.verified, manifest, translations, appLanguage, components, loadedAppId: appId });
    })().catch((error: unknown) => {
      if (!current) return;
      const text = error instanceof Error && error.message ? error.message : GENERIC_LOAD_ERROR;
      log.error(`${appId} failed to load:`, error);
      setState((s) => ({ ...s, loading: false, error: text, verified: false }));
    });
    return () => {
      current = false;
    };
    // onVerificationComplete is read when it is called; a new one is no reason to load again.
  }, [appId, client, attempt]);

  return { state, retry };
}
