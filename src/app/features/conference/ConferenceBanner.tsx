// Above the timeline of a room with a conference the user is not in: the
// participant count against the limit and "Join" ("Full" at the limit).
import { useState } from 'react';
import { Users, Video } from 'lucide-react';
import type { MatrixClient, Room } from 'matrix-js-sdk';
import { useTranslation } from '../../shared/i18n';
import { Button, ErrorBoundary, Icon } from '../../shared/ui';
import { startOrJoinConference } from './controller';
import { ConferenceFullError } from './rules';
import { useActiveConference } from './store';
import { useRoomConference } from './useRoomConference';
import './conference.css';

interface RoomSlotProps {
  client: MatrixClient;
  room: Room;
}

function Banner({ client, room }: RoomSlotProps) {
  const { t } = useTranslation();
  const info = useRoomConference(client, room);
  const active = useActiveConference();
  const [joining, setJoining] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // A conference whose members have all gone (a crashed client never
  // withdraws) is no conference in progress.
  if (!info || info.participantCount === 0 || active?.roomId === room.roomId) return null;
  const full = info.participantCount >= info.limit;

  const join = async () => {
    setJoining(true);
    setError(null);
    try {
      await startOrJoinConference(room.roomId, info.isVideo);
    } catch (err) {
      if (err instanceof ConferenceFullError) setError(t('calls.conference_full_notice', { limit: err.limit }));
      else {
        console.error('[Conference] Failed to join conference:', err);
        setError(t('calls.conference_join_failed'));
      }
    } finally {
      setJoining(false);
    }
  };

  return (
    <div className="vy-conference-banner" role="region" aria-label={t('calls.conference_in_progress')} data-testid="conference-banner">
      <Icon icon={Video} size={18} className="vy-conference-banner__icon" />
      <div className="vy-conference-banner__text">
        <span className="vy-conference-banner__title">{t('calls.conference_in_progress')}</span>
        <span className="vy-conference-banner__count" aria-label={t('calls.conference_participants_label', { count: info.participantCount, limit: info.limit })} data-testid="conference-banner-count">
          <Icon icon={Users} size={14} />
          {info.participantCount}/{info.limit}
        </span>
        {error && (
          <span className="vy-conference-banner__error" role="alert">
            {error}
          </span>
        )}
      </div>
      <Button size="sm" onClick={() => void join()} disabled={full || joining} loading={joining}>
        {full ? t('calls.conference_full') : t('calls.conference_join')}
      </Button>
    </div>
  );
}

export function ConferenceBanner(props: RoomSlotProps) {
  return (
    <ErrorBoundary area="conference-banner" fallback={null} resetKey={props.room.roomId}>
      <Banner {...props} />
    </ErrorBoundary>
  );
}
