import { useEffect, useState } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { useTranslation } from '../../shared/i18n';
import { useConnectionStatus, type ConnectionStatus } from '../../system/client/connection';
import './ConnectionNotice.css';

/** A long-polling sync that breaks once and comes straight back is not worth a notice. */
export const CONNECTION_NOTICE_DELAY_MS = 1500;

const TEXT_KEYS: Record<Exclude<ConnectionStatus, 'online'>, string> = {
  offline: 'common.connection_offline',
  'server-error': 'common.connection_server_error',
  'rate-limited': 'common.connection_rate_limited',
};

/** Says, above the messenger, that the connection to the server is lost or failing, until the sync is back. */
export function ConnectionNotice({ client }: { client: MatrixClient }) {
  const { t } = useTranslation();
  const status = useConnectionStatus(client);
  const [shown, setShown] = useState<ConnectionStatus>('online');

  useEffect(() => {
    if (status === 'online') {
      setShown('online');
      return;
    }
    const timer = setTimeout(() => setShown(status), CONNECTION_NOTICE_DELAY_MS);
    return () => clearTimeout(timer);
  }, [status]);

  // The politeness region stays in the page so that screen readers announce each change.
  return (
    <div className="vy-connection-notice-region" role="status" aria-live="polite">
      {shown !== 'online' && (
        <div className="vy-connection-notice" data-testid="connection-notice" data-state={shown}>
          <span>{t(TEXT_KEYS[shown])}</span>
          {shown === 'offline' && (
            <button type="button" className="vy-connection-notice__retry" onClick={() => client.retryImmediately()}>
              {t('common.connection_retry_now')}
            </button>
          )}
        </div>
      )}
    </div>
  );
}
