import { memo, useState } from 'react';
import { RoomEvent, RoomStateEvent, type MatrixClient, type RoomEmittedEvents } from 'matrix-js-sdk';
import { Ban, Check, X } from 'lucide-react';
import { useRoomSignal } from '../../entities/room';
import { useTranslation } from '../../shared/i18n';
import { Avatar, IconButton, cx } from '../../shared/ui';
import { acceptInvite, declineInvite, useAuthenticatedMedia } from '../../system/matrix';
import { INVITE_AVATAR_SIZE, inviteRowView } from './rowView';

const INVITE_EVENTS: readonly RoomEmittedEvents[] = [RoomEvent.Name, RoomStateEvent.Members, RoomStateEvent.Events];

export interface InviteRowProps {
  client: MatrixClient;
  roomId: string;
  /** The chats list draws direct invites as direct chats; the group list never does. */
  inChatsList: boolean;
  active: boolean;
  /** Called with the joined room after "Accept". */
  onAccepted: (roomId: string) => void;
}

type Busy = null | 'accept' | 'decline' | 'block';

export const InviteRow = memo(function InviteRow({ client, roomId, inChatsList, active, onAccepted }: InviteRowProps) {
  const { t } = useTranslation();
  const room = client.getRoom(roomId);
  useRoomSignal(room, INVITE_EVENTS);
  const [busy, setBusy] = useState<Busy>(null);
  const view = room ? inviteRowView(client, room, inChatsList, t) : null;
  const avatarSrc = useAuthenticatedMedia(client, view ? (view.avatarUrl ?? (view.directStyle ? view.inviterAvatarUrl : undefined)) : undefined);
  if (!room || !view) return null;

  const run = async (kind: Exclude<Busy, null>) => {
    if (busy) return;
    setBusy(kind);
    try {
      if (kind === 'accept') onAccepted(await acceptInvite(client, room));
      else await declineInvite(client, roomId, kind === 'block' ? view.inviterId : undefined);
    } catch (error) {
      const what = kind === 'accept' ? 'accept invite' : kind === 'decline' ? 'decline invite' : 'decline and block invite';
      console.error(`[PageIM] Failed to ${what}:`, error);
    } finally {
      setBusy(null);
    }
  };

  return (
    <div
      className="vy-invite-row"
      role="group"
      aria-label={t('chats.invite_from', { name: view.name })}
      tabIndex={active ? 0 : -1}
      data-row-key={`invite:${roomId}`}
      data-room-id={roomId}
    >
      <Avatar
        name={view.name}
        src={avatarSrc}
        size={INVITE_AVATAR_SIZE}
        decorative
        className={cx('vy-invite-row__avatar', !view.directStyle && 'vy-invite-row__avatar--square')}
      />
      <span className="vy-invite-row__body">
        <span className="vy-room-row__line">
          <span className="vy-room-row__name">{view.name}</span>
          <span className="vy-invite-row__tag">{t('chats.invite_badge')}</span>
        </span>
        <span className="vy-invite-row__from">
          {t('chats.invite_from_label')}: {view.inviterName}
        </span>
      </span>
      <span className="vy-invite-row__actions">
        <IconButton
          icon={Check}
          label={t('chats.accept')}
          variant="primary"
          size="sm"
          className="vy-round-button"
          disabled={busy !== null}
          tabIndex={active ? 0 : -1}
          onClick={() => void run('accept')}
        />
        <IconButton
          icon={X}
          label={t('chats.decline')}
          variant="secondary"
          size="sm"
          className="vy-round-button"
          disabled={busy !== null}
          tabIndex={active ? 0 : -1}
          onClick={() => void run('decline')}
        />
        {view.inviterId && (
          <IconButton
            icon={Ban}
            label={t('chats.decline_and_block')}
            variant="danger"
            size="sm"
            className="vy-round-button"
            disabled={busy !== null}
            tabIndex={active ? 0 : -1}
            onClick={() => void run('block')}
          />
        )}
      </span>
    </div>
  );
});
