export {
  ensureCryptoEngineReady,
  cryptoEngineLoadFailed,
  createEngineLoader,
  CRYPTO_ENGINE_DATABASES,
  CRYPTO_ENGINE_STORE_PREFIX,
  LEGACY_CRYPTO_STORE_NAME,
} from './cryptoEngine';
export {
  cryptoCallbacks,
  cachedSecretStorageKey,
  storePrivateKey,
  hasSecretStorageKey,
  clearSecretStorageKeys,
} from './secretStorageKeys';
export { restoreSessionBackupAndDecrypt, decryptAllRoomsEvents, decryptAllTimelineEvent } from './keyBackupRestore';
