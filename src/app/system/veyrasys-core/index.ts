// The app platform's core: identity and configuration, store client and
// registries, verified bundle loading, permissions, the host interface and
// app crypto. Screens live in the app features; this layer holds no React.
export * from './config';
export type * from './types';
export * from './parse';
export { accountDataOf, type AccountDataClient } from './accountData';
export {
  fetchApps,
  fetchRecommendedApps,
  fetchCategories,
  fetchManifest,
  fetchAppDetails,
  fetchAppLocale,
  fetchCommunityWebApps,
  knownCatalogueVersion,
  initStatsApi,
  reportInstall,
  reportUninstall,
  reportLaunch,
} from './storeClient';
export {
  installedAppsRegistry,
  createInstalledAppsRegistry,
  type InstalledAppsRegistry,
  type InstalledAppsStore,
} from './registry/installedApps';
export { installedWebAppsRegistry, createInstalledWebAppsRegistry, openWebApps, createOpenWebApps } from './registry/installedWebApps';
export { displayOrder, archivedList, sanitizePinnedOrder, nextOrder, movePinned, MISSING_ORDER } from './registry/rules';
export { createIndexedDbStorage, appDatabaseName, type AppDatabase } from './appDatabase';
export { maybeMigrateLegacyBundleIds, maybeBootstrapFirstPartyApps, migrateLegacyLocalAppData } from './bootstrap';
export { startAppPlatform, appPlatformStartup, routeRegistryAccountData, watchRegistryForGrants, installWithGrants, uninstallWithRevocation } from './platform';
export { ensureNotesVaultRoom, NOTES_VAULT_TYPE } from './notesVault';
export { webAppFrameSource, gatewayFrameOrigin, webAppHost, isWebAddress, WEBAPP_GATEWAY_PATH, type FrameEnv, type WebAppFrame } from './webAppFrames';
export { openInstalledWebApp, openWebAppFromDeepLink, openOutside, currentFrameEnv } from './webAppOpen';
export {
  providerAppIds,
  automaticNavigationItem,
  checkedInlineRegistration,
  removeAppRegistrations,
  watchRegistryForProviders,
  AUTOMATIC_NAVIGATION_ORDER,
  type ProviderCleanup,
} from './providerApps';
export {
  loadVeyraSysBundle,
  LOADER_ERRORS,
  BUNDLE_FETCH_TIMEOUT_MS,
  resetSigningKeyCache,
  type LoadedBundle,
  type VeyraSysBundleModule,
} from './loader/loadBundle';
export { calculateHash, verifyBundleSignature, signingPayload } from './loader/verify';
export * from './permissions/definitions';
export { permissionStore, createPermissionStore, migrateLegacyLocalGrants, PERMISSIONS_STORAGE_KEY, type PermissionStore, type PermissionStoreState } from './permissions/permissionStore';
export { hasPermission, isEffective, permissionsToGrantOnLoad, type PermissionGrant, type PermissionStatus, type GrantTable } from './permissions/grants';
export {
  permissionRequests,
  cryptoConfirmations,
  modalRequests,
  createDialogQueue,
  type DialogQueue,
  type DialogRequest,
  type ModalOptions,
  type CryptoConfirmation,
} from './dialogQueue';
export { createVeyraSysApi, permissionDenied, type VeyraSysApi, type HostContext } from './host/createVeyraSysApi';
export { primaryLanguage, targetLocale } from './host/appI18n';
export { TOAST_EVENT, type ProviderRegistry } from './host/clientApi';
export type { AppUserProfile } from './host/matrixApi';
export { formatPayloadSize } from './crypto/appCrypto';
