import { useState } from 'react';
import { EventStatus, type MatrixClient, type MatrixEvent, type Room } from 'matrix-js-sdk';
import { useTranslation } from '../../shared/i18n';
import './RetrySend.css';

/** "Retry" beside an own message that could not be sent: queues the same message (same transaction id) again. */
export function RetrySend({ client, room, event }: { client: MatrixClient; room: Room; event: MatrixEvent }) {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  if (event.status !== EventStatus.NOT_SENT) return null;
  return (
    <button
      type="button"
      className="vy-retry-send"
      data-testid="retry-send"
      disabled={busy}
      onClick={() => {
        setBusy(true);
        client
          .resendEvent(event, room)
          .catch((error: unknown) => console.warn('Resending failed:', error))
          .finally(() => setBusy(false));
      }}
    >
      {t('common.retry')}
    </button>
  );
}
