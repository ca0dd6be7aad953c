// The conference the user is in: expanded over the window or collapsed to a
// corner; the tile grid and the controls.
import { useEffect, useRef, useState, type ComponentType } from 'react';
import { Maximize2, Mic, MicOff, Minimize, Minimize2, MonitorUp, PhoneOff, UserPlus, Users, Video, VideoOff, X, Expand } from 'lucide-react';
import type { MatrixClient } from 'matrix-js-sdk';
import { useTranslation } from '../../shared/i18n';
import { ErrorBoundary, Icon, IconButton, cx } from '../../shared/ui';
import { leaveConference, toggleConferenceMute, toggleConferenceScreenshare, toggleConferenceVideo } from './controller';
import { gridColumns, tileName } from './rules';
import { useActiveConference, useConferenceTiles, type ActiveConference } from './store';
import { useElementFullscreen } from './useFullscreen';
import { Tile } from './Tile';
import './conference.css';

/** The invite form of a room, when the messenger has one: "Cancel" calls `onCancel`. */
export type ConferenceInviteForm = ComponentType<{ roomId: string; onCancel: () => void }>;
let inviteForm: ConferenceInviteForm | null = null;

/** Lets the invitations feature supply the form shown by "Add participants". */
export function registerConferenceInviteForm(form: ConferenceInviteForm | null): void {
  inviteForm = form;
}

const run = (work: () => Promise<void>, what: string) => () =>
  void work().catch((error) => console.error(`[Conference] Failed to ${what}:`, error));

function AddParticipants({ conference, onClose }: { conference: ActiveConference; onClose: () => void }) {
  const { t } = useTranslation();
  const Form = inviteForm;
  return (
    <div className="vy-conf-add" role="dialog" aria-modal="false" aria-label={t('calls.conference_add_participants')}>
      <div className="vy-conf-add__head">
        <h3>{t('calls.conference_add_participants')}</h3>
        <IconButton icon={X} label={t('calls.conference_close')} size="sm" onClick={onClose} />
      </div>
      <p>{t('calls.conference_seats_in_use', { current: conference.participantCount, limit: conference.limit })}</p>
      {conference.participantCount >= conference.limit && <p role="status">{t('calls.conference_full_notice', { limit: conference.limit })}</p>}
      {Form && <Form roomId={conference.roomId} onCancel={onClose} />}
    </div>
  );
}

function Panel({ client, conference }: { client: MatrixClient; conference: ActiveConference }) {
  const { t } = useTranslation();
  const tiles = useConferenceTiles();
  const [expanded, setExpanded] = useState(true);
  const [adding, setAdding] = useState(false);
  const ref = useRef<HTMLElement>(null);
  const fullscreen = useElementFullscreen(ref);
  useEffect(() => setAdding(false), [conference.roomId]);
  const room = client.getRoom(conference.roomId);
  const roomName = room?.name || conference.roomId;

  const collapse = async () => {
    await fullscreen.exit();
    setExpanded(false);
  };

  return (
    <section
      ref={ref}
      className={cx('vy-conf-panel', expanded ? 'vy-conf-panel--expanded' : 'vy-conf-panel--corner')}
      aria-label={t('calls.conference_panel_label', { room: roomName })}
      data-testid="conference-panel"
    >
      <header className="vy-conf-panel__head">
        <div className="vy-conf-panel__titles">
          <span className="vy-conf-panel__title">{t('calls.conference_title')}</span>
          <span className="vy-conf-panel__room">{roomName}</span>
        </div>
        <span className="vy-conf-panel__count" aria-label={t('calls.conference_participants_label', { count: conference.participantCount, limit: conference.limit })} data-testid="conference-count">
          <Icon icon={Users} size={14} />
          {conference.participantCount}/{conference.limit}
        </span>
        <div className="vy-conf-panel__head-actions">
          {expanded ? (
            <>
              {inviteForm && <IconButton icon={UserPlus} label={t('calls.conference_add_participants')} onClick={() => setAdding(true)} />}
              <IconButton icon={fullscreen.isFullscreen ? Minimize : Expand} label={fullscreen.isFullscreen ? t('calls.exit_fullscreen') : t('calls.fullscreen')} onClick={() => void fullscreen.toggle()} />
              <IconButton icon={Minimize2} label={t('calls.collapse')} onClick={() => void collapse()} />
            </>
          ) : (
            <IconButton icon={Maximize2} label={t('calls.expand')} onClick={() => setExpanded(true)} />
          )}
        </div>
      </header>
      <ul className="vy-conf-panel__grid" style={{ gridTemplateColumns: `repeat(${gridColumns(tiles.length)}, minmax(0, 1fr))` }} aria-label={t('calls.conference_tiles')}>
        {tiles.map((tile) => {
          const name = tileName(room?.getMember(tile.userId)?.name, tile.userId);
          return (
            <li key={tile.key}>
              <ErrorBoundary area="conference-tile" reportKey={tile.key} fallback={null}>
                <Tile tile={tile} label={tile.isScreenShare ? `${name} · ${t('calls.conference_screen')}` : name} />
              </ErrorBoundary>
            </li>
          );
        })}
      </ul>
      <div className="vy-conf-panel__controls" role="toolbar" aria-label={t('calls.controls')}>
        <IconButton
          icon={conference.micMuted ? MicOff : Mic}
          label={conference.micMuted ? t('calls.unmute') : t('calls.mute')}
          variant={conference.micMuted ? 'danger' : 'secondary'}
          aria-pressed={conference.micMuted}
          onClick={run(toggleConferenceMute, 'toggle the microphone')}
        />
        <IconButton
          icon={conference.videoMuted ? VideoOff : Video}
          label={conference.videoMuted ? t('calls.camera_on') : t('calls.camera_off')}
          variant={conference.videoMuted ? 'danger' : 'secondary'}
          aria-pressed={conference.videoMuted}
          onClick={run(toggleConferenceVideo, 'toggle the camera')}
        />
        <IconButton
          icon={MonitorUp}
          label={conference.screensharing ? t('calls.stop_sharing') : t('calls.share_screen')}
          variant={conference.screensharing ? 'danger' : 'secondary'}
          aria-pressed={conference.screensharing}
          onClick={run(toggleConferenceScreenshare, 'toggle screen sharing')}
        />
        <IconButton icon={PhoneOff} label={t('calls.conference_leave')} variant="danger" onClick={run(leaveConference, 'leave the conference')} />
      </div>
      {adding && <AddParticipants conference={conference} onClose={() => setAdding(false)} />}
    </section>
  );
}

/** Shown whenever the user is in a conference. */
export function ConferencePanel({ client }: { client: MatrixClient }) {
  const conference = useActiveConference();
  if (!conference) return null;
  return (
    <ErrorBoundary area="conference-panel" fallback={null} resetKey={conference.groupCallId}>
      <Panel client={client} conference={conference} />
    </ErrorBoundary>
  );
}
