import type { MatrixClient } from 'matrix-js-sdk';
import { useState } from 'react';
import { useTranslation } from '../../shared/i18n';
import { Button, SplashDialog } from '../../shared/ui';
import { clearLoginData, logoutClient } from '../../system/client/lifecycle/logout';
import { createLogger } from '../../system/observability/logger';
import type { FailedStage } from './clientRootController';

const log = createLogger('ClientRoot');

export function failureReason(error: unknown): string {
  if (error instanceof Error && error.message) return error.message;
  if (typeof error === 'string' && error) return error;
  return String(error);
}

export interface StartupFailureProps {
  stage: FailedStage;
  error: unknown;
  client: MatrixClient | null;
  onRetry: () => void;
  onContinue: () => void;
}

/** A failed start: the homeserver check, the client's creation or its start. */
export function StartupFailure({ stage, error, client, onRetry, onContinue }: StartupFailureProps) {
  const { t } = useTranslation();
  const [leaving, setLeaving] = useState(false);
  const title = t(stage === 'start' ? 'error.failed_to_start' : 'error.failed_to_load', { reason: failureReason(error) });
  // Logging out here never calls the server: it is unreachable or the client is broken.
  const logout = () => {
    setLeaving(true);
    (client ? logoutClient(client, false) : clearLoginData()).catch((e: unknown) => log.error('Logout failed:', e));
  };
  return (
    <div data-testid="client-start-failure" style={{ height: '100%' }}>
      <SplashDialog
        tone="danger"
        title={title}
        actions={
          <>
            <Button variant="primary" onClick={onRetry} disabled={leaving} data-autofocus>
              {t('common.retry')}
            </Button>
            {stage === 'versions' && (
              <Button variant="secondary" onClick={onContinue} disabled={leaving}>
                {t('common.continue')}
              </Button>
            )}
            <Button variant="ghost" onClick={logout} loading={leaving} disabled={leaving}>
              {t('common.logout')}
            </Button>
          </>
        }
      />
    </div>
  );
}
