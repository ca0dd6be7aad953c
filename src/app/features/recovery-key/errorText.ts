// The text a screen shows for a failed recovery-key flow: the screen's own
// text for each known reason, else the short form of the failure.
import { t } from '../../shared/i18n';
import { isRecoveryError, type RecoveryErrorCode } from '../../system/crypto';
import { toFriendlyErrorMessage } from '../../system/observability';

export type ErrorTexts = Partial<Record<RecoveryErrorCode, string>>;

export function recoveryErrorText(error: unknown, fallback: string, own: ErrorTexts = {}): string {
  if (isRecoveryError(error)) return own[error.code] ?? t(`recovery_key.error_${error.code}`);
  return toFriendlyErrorMessage(error, fallback);
}
