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
export { RecoveryError, isRecoveryError, RECOVERY_ERROR_MESSAGES, type RecoveryErrorCode } from './recoveryErrors';
export {
  normalizeRecoveryKey,
  toBrandedRecoveryKey,
  brandedToStandardRecoveryKey,
  cleanRecoveryKeyInput,
  groupRecoveryKey,
  decodeEnteredRecoveryKey,
  RECOVERY_KEY_PREFIX,
  LEGACY_RECOVERY_KEY_PREFIX,
} from './recoveryKey';
export { normalizePassphrase, passphraseCandidates, passphraseParameters, MIN_PASSPHRASE_LENGTH, DEFAULT_PASSPHRASE_BITS } from './passphrase';
export {
  unlockWithRecovery,
  checkRecoveryInput,
  applyRecoveryKey,
  readDefaultSecretStorageKey,
  type RecoveryMethod,
  type DefaultSecretStorageKey,
  type CheckedRecoveryKey,
} from './unlock';
export {
  deleteAllServerKeyBackupVersions,
  purgeCorruptKeyBackupIfNeeded,
  checkKeyBackupAndEnableSafe,
  checkKeyBackup,
  ensureKeyBackupActive,
  readServerKeyBackup,
  isCorruptBackupError,
  MAX_BACKUP_DELETE_ROUNDS,
  CORRUPT_BACKUP_MESSAGE,
} from './keyBackupRepair';
export {
  watchSecretStoragePrompt,
  needsSetup,
  needsRestore,
  promptToOpen,
  dismissalsAfterClose,
  readDismissals,
  writeDismissals,
  SETUP_DISMISSED_KEY,
  RESTORE_DISMISSED_KEY,
  type PromptFacts,
  type Dismissals,
  type SecretStoragePromptMode,
  type PromptWatcherDeps,
} from './secretStoragePrompt';
export {
  useDefaultSecretStorageKeyId,
  useSecretStorageKeyDescription,
  readDefaultKeyId,
  readKeyDescription,
  DEFAULT_KEY_EVENT,
  KEY_DESCRIPTION_EVENT_PREFIX,
} from './secretStorageAccountData';
