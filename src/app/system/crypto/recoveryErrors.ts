// Failures of the recovery-key flows. Each carries a code the screens turn
// into their own text; the message is the English text for logs. Neither
// ever holds the key or passphrase itself.

export const RECOVERY_ERROR_MESSAGES = {
  empty_key: 'Please enter a recovery key',
  empty_passphrase: 'Please enter a passphrase',
  no_crypto: 'Crypto not available',
  no_default_key: 'No secret storage key found',
  no_key_content: 'Failed to get key content',
  invalid_format: 'Invalid recovery key format',
  no_passphrase: 'No passphrase configured for this account',
  derive_failed: 'Failed to derive key from passphrase',
  wrong_key: 'Invalid recovery key',
  wrong_passphrase: 'Invalid passphrase',
  no_crypto_module: 'Crypto module not found!',
  create_failed: 'Failed to create recovery key.',
  auth_cancelled: 'Authentication cancelled.',
} as const;

export type RecoveryErrorCode = keyof typeof RECOVERY_ERROR_MESSAGES;

export class RecoveryError extends Error {
  readonly code: RecoveryErrorCode;
  constructor(code: RecoveryErrorCode) {
    super(RECOVERY_ERROR_MESSAGES[code]);
    this.name = 'RecoveryError';
    this.code = code;
  }
}

export function isRecoveryError(error: unknown, code?: RecoveryErrorCode): error is RecoveryError {
  return error instanceof RecoveryError && (code === undefined || error.code === code);
}
