// "Forward Message": the joined rooms, searchable; choosing one forwards the
// message there at once. The dialog stays open on failure with the reason.
import { useMemo, useState } from 'react';
import { Search } from 'lucide-react';
import type { MatrixClient, MatrixEvent, Room } from 'matrix-js-sdk';
import { eventContent, getAcceptedEdit, getBubbleContent, getEditedContent, type EditsMap } from '../../entities/message';
import { getAvatarInfoForRoom } from '../../entities/room';
import { useTranslation } from '../../shared/i18n';
import { Avatar, Dialog, Icon, Input, Notice, Spinner } from '../../shared/ui';
import { isEffectiveDMRoom, useAuthenticatedMedia } from '../../system/matrix';
import { toFriendlyErrorMessage } from '../../system/observability';
import { buildForwardContent, filterForwardRooms } from './rules';
import './Forward.css';

export interface ForwardMessageModalProps {
  client: MatrixClient;
  sourceRoom: Room;
  event: MatrixEvent;
  /** The source room's accepted edits: the forwarded text is the one its bubble shows. */
  edits?: EditsMap;
  onClose: () => void;
}

interface RoomOption {
  roomId: string;
  name: string;
  room: Room;
}

function RoomRowAvatar({ client, room }: { client: MatrixClient; room: Room }) {
  const info = getAvatarInfoForRoom(client, room, 36, isEffectiveDMRoom(room));
  const src = useAuthenticatedMedia(client, info.url);
  return <Avatar name={info.name} src={src} size={36} decorative />;
}

/** The content sent for `event` of `sourceRoom`. */
export function forwardContentFor(sourceRoom: Room, event: MatrixEvent, edits: EditsMap | undefined): Record<string, unknown> {
  const senderId = event.getSender() ?? '';
  const edited = edits ? getEditedContent(getAcceptedEdit(event, edits)) : undefined;
  return buildForwardContent({
    roomId: sourceRoom.roomId,
    eventId: event.getId() ?? '',
    senderId,
    senderName: sourceRoom.getMember(senderId)?.name || senderId,
    content: eventContent(event),
    shownBody: getBubbleContent(event, edited).body,
  });
}

export function ForwardMessageModal({ client, sourceRoom, event, edits, onClose }: ForwardMessageModalProps) {
  const { t } = useTranslation();
  const [query, setQuery] = useState('');
  const [busyRoom, setBusyRoom] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);

  const rooms = useMemo<RoomOption[]>(
    () =>
      client
        .getRooms()
        .filter((room) => room.getMyMembership() === 'join')
        .sort((a, b) => b.getLastActiveTimestamp() - a.getLastActiveTimestamp())
        .map((room) => ({ roomId: room.roomId, name: room.name, room })),
    [client],
  );
  const shown = filterForwardRooms(rooms, query);

  const forward = async (target: Room) => {
    if (busyRoom) return;
    setBusyRoom(target.roomId);
    setError(null);
    try {
      await client.sendMessage(target.roomId, forwardContentFor(sourceRoom, event, edits) as never);
      onClose();
    } catch (err) {
      console.warn('[Forward] Failed to forward message:', err);
      setError(toFriendlyErrorMessage(err, t('message.forward_failed')));
      setBusyRoom(null);
    }
  };

  return (
    <Dialog open onClose={onClose} title={t('message.forward_title')} size="sm" className="vy-forward">
      <Input
        value={query}
        onChange={(e) => setQuery(e.target.value)}
        placeholder={t('message.forward_search')}
        aria-label={t('message.forward_search')}
        leading={<Icon icon={Search} size={16} />}
        autoFocus
      />
      {error && <Notice tone="danger">{error}</Notice>}
      {shown.length === 0 ? (
        <p className="vy-forward__empty">{t('message.forward_no_chats')}</p>
      ) : (
        <ul className="vy-forward__list" aria-label={t('message.forward_title')}>
          {shown.map(({ roomId, room }) => (
            <li key={roomId}>
              <button type="button" className="vy-forward__room" onClick={() => void forward(room)} disabled={busyRoom !== null} aria-busy={busyRoom === roomId || undefined}>
                <RoomRowAvatar client={client} room={room} />
                <span className="vy-forward__texts">
                  <span className="vy-forward__name">{room.name || roomId}</span>
                  <span className="vy-forward__members">{t('chat.members', { count: room.getJoinedMemberCount() })}</span>
                </span>
                {busyRoom === roomId && <Spinner size="sm" label={t('message.forward_sending')} />}
              </button>
            </li>
          ))}
        </ul>
      )}
    </Dialog>
  );
}
