export {
  createTokenRefreshFunction,
  REFRESH_TOKEN_UNAVAILABLE_MESSAGE,
  type RefreshedTokens,
  type RefreshResponse,
  type TokenPair,
  type TokenPersistence,
  type TokenRefreshDeps,
  type TokenRefreshFunction,
} from './tokenRefresh';
export { installTokenRefresh, refreshBackoffMs, type InstallTokenRefreshOptions } from './installTokenRefresh';
export { withTokenRefreshLock, TOKEN_REFRESH_LOCK_NAME, type TokenRefreshLockDeps } from './tokenRefreshLock';
export { LEASE_DB_NAME, LEASE_DURATION_MS, LEASE_GIVE_UP_MS } from './leaseLock';
