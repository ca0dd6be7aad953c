// Recovery-key screens: the secret-storage prompt, the set-up steps, the
// chat area's inline form and the dialog that replaces the key.
export { SecretStoragePromptContent, type SecretStoragePromptContentProps } from './SecretStoragePromptContent';
export { DeviceVerificationSetupContent, type DeviceVerificationSetupContentProps } from './DeviceVerificationSetupContent';
export { ManualVerificationTile, type ManualVerificationTileProps } from './ManualVerificationTile';
export { RecoveryKeyForm, type RecoveryKeyFormProps } from './RecoveryKeyForm';
export { RecoveryKeyModal, runRecoveryKeyReset } from './RecoveryKeyModal';
export { handleChangeRecoveryKey, closeRecoveryKeyDialog, recoveryKeyDialog, useRecoveryKeyDialog, type RecoveryKeyMode } from './recoveryKeyDialogStore';
export { setRecoveryKeyCopy } from './clipboard';
export { createRecoveryKey, resetRecoveryKey } from './recoverySequences';
export { recoveryErrorText } from './errorText';
export * from './rules';
