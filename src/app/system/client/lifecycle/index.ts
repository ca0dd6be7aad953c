// The Matrix client's lifecycle: creation, start, logout and its events.
export {
  initClient,
  startCryptoEngine,
  dropStoresOfAnotherOwner,
  recordStoresOwner,
  storesOwner,
  STORES_OWNER_KEY,
  SYNC_STORE_DATABASE,
  isAccountMismatchError,
  SYNC_STORE_NAME,
  MAX_CLIENT_LISTENERS,
  ACCOUNT_MISMATCH_MESSAGE,
  type InitClientDeps,
} from './initClient';
export { startClient, wantedPresence, syncModeInUse, SYNC_START_OPTIONS } from './startClient';
export { hasSyncPosition } from './slidingSync';
export {
  logoutClient,
  clearLoginData,
  clearCacheAndReload,
  createTeardown,
  isTeardownStarted,
  subscribeTeardown,
  LOGOUT_SERVER_CALL_TIMEOUT_MS,
  LOGOUT_STORE_CLEAR_TIMEOUT_MS,
  type Teardown,
  type TeardownDeps,
} from './logout';
export { setLoginPageHref, loadLoginPage } from './loginPage';
export {
  runFirstPreparedActions,
  setFirstPreparedHook,
  syncReadiness,
  installAccountDataRouting,
  routeAccountDataEvent,
  setAccountDataHandler,
  handleServerEndedSession,
  watchServerEndedSession,
  ROUTED_ACCOUNT_DATA_TYPES,
  type AccountDataHandler,
  type FirstPreparedHook,
  type FirstPreparedHookName,
  type RoutedAccountDataType,
  type SyncReadiness,
} from './clientEvents';
export { MatrixClientContext, useMatrixClient } from './clientContext';
export { installLibraryLogFilter, isExpectedLibraryError, EXPECTED_LIBRARY_ERRORS } from './libraryLogs';
