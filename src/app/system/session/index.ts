export {
  setSecureItem,
  setSecureItems,
  getSecureItem,
  getSecureItemFresh,
  removeSecureItem,
  removeSecureItemsByPrefix,
  clearSecureStorage,
  SECURE_STORAGE_PREFIX,
  SECURE_KEY_DB_NAME,
  type SecureKeyStore,
} from './secureStorage';
export {
  setFallbackSession,
  persistRotatedTokens,
  loadPersistedTokenPairFresh,
  loadFallbackSession,
  getFallbackSession,
  SESSION_ITEM_KEYS,
  type Session,
  type TokenPair,
} from './session';
