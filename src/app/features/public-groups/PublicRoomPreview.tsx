import { useEffect, useState } from 'react';
import { EventType, KnownMembership, type MatrixClient, type MatrixEvent, type Room } from 'matrix-js-sdk';
import { ArrowLeft, Check, Globe, MessageSquareOff } from 'lucide-react';
import { useStore } from 'zustand';
import { avatarUrlFromMxc } from '../../entities/room';
import { useTranslation } from '../../shared/i18n';
import { Avatar, Button, Icon, IconButton, Spinner } from '../../shared/ui';
import { getLocalpart } from '../../shared/utils/userId';
import { useAuthenticatedMedia } from '../../system/matrix';
import { PREVIEW_MESSAGES, directoryEntryName, peekFailureKind, type DirectoryEntry } from './rules';
import { previewEntries } from './store';

export interface PublicRoomPreviewProps {
  client: MatrixClient;
  roomId: string;
  onBack: () => void;
  /** The user joined (or was already in) the room. */
  onJoined: (roomId: string) => void;
}

type PreviewState =
  | { kind: 'loading' }
  | { kind: 'messages'; events: MatrixEvent[] }
  | { kind: 'unavailable'; reason: 'not_world_readable' | 'refused' | 'failed' };

function lastMessages(room: Room): MatrixEvent[] {
  return room
    .getLiveTimeline()
    .getEvents()
    .filter((e) => e.getType() === EventType.RoomMessage && !e.isRedacted())
    .slice(-PREVIEW_MESSAGES);
}

function PreviewMessage({ client, room, event }: { client: MatrixClient; room: Room | null; event: MatrixEvent }) {
  const { t, language } = useTranslation();
  const sender = event.getSender() ?? '';
  const member = room?.getMember(sender);
  const name = (member?.name && member.name !== sender ? member.name : getLocalpart(sender)) || t('profile.user_fallback');
  const src = useAuthenticatedMedia(client, avatarUrlFromMxc(client, member?.getMxcAvatarUrl(), 32));
  const body = event.getContent().body;
  return (
    <li className="vy-preview-message">
      <Avatar name={name} src={src} size={32} decorative />
      <div className="vy-preview-message__content">
        <div className="vy-preview-message__head">
          <span className="vy-preview-message__name">{name}</span>
          <time className="vy-preview-message__time">{new Intl.DateTimeFormat(language, { hour: '2-digit', minute: '2-digit' }).format(event.getTs())}</time>
        </div>
        <p className="vy-preview-message__body">{typeof body === 'string' && body !== '' ? body : t('groups.public_message_fallback')}</p>
      </div>
    </li>
  );
}

/** A directory room before joining: who it is, what was said lately (where the room allows it), and "Join Group". */
export function PublicRoomPreview({ client, roomId, onBack, onJoined }: PublicRoomPreviewProps) {
  const { t, language } = useTranslation();
  const stored = useStore(previewEntries, (entries) => entries[roomId]);
  const entry: DirectoryEntry = stored ?? { roomId, members: 0, worldReadable: false };
  const joinedRoom = client.getRoom(roomId);
  const joined = joinedRoom?.getMyMembership() === KnownMembership.Join;
  const [state, setState] = useState<PreviewState>({ kind: 'loading' });
  const [peeked, setPeeked] = useState<Room | null>(null);
  const [joining, setJoining] = useState(false);
  const [joinError, setJoinError] = useState<string | null>(null);
  const src = useAuthenticatedMedia(client, avatarUrlFromMxc(client, entry.avatarUrl, 44));
  const name = directoryEntryName(entry, t('groups.public_unnamed_group'));

  useEffect(() => {
    if (joined && joinedRoom) {
      setState({ kind: 'messages', events: lastMessages(joinedRoom) });
      return;
    }
    if (!entry.worldReadable) {
      setState({ kind: 'unavailable', reason: 'not_world_readable' });
      return;
    }
    let live = true;
    setState({ kind: 'loading' });
    client.peekInRoom(roomId, PREVIEW_MESSAGES).then(
      (room) => {
        if (!live) return;
        setPeeked(room);
        setState({ kind: 'messages', events: lastMessages(room) });
      },
      (error: unknown) => {
        if (!live) return;
        console.warn('[PublicGroups] Preview failed:', error);
        setState({ kind: 'unavailable', reason: peekFailureKind(error) });
      },
    );
    return () => {
      live = false;
      client.stopPeeking();
    };
  }, [client, roomId, joined, joinedRoom, entry.worldReadable]);

  const join = async () => {
    if (joining) return;
    setJoining(true);
    setJoinError(null);
    try {
      const room = await client.joinRoom(entry.canonicalAlias ?? roomId);
      client.stopPeeking();
      onJoined(room.roomId);
    } catch (error) {
      setJoinError(error instanceof Error && error.message ? error.message : t('groups.public_join_failed'));
      setJoining(false);
    }
  };

  let messages;
  if (state.kind === 'loading') {
    messages = (
      <div className="vy-preview__state" role="status">
        <Spinner size="sm" /> {t('groups.public_loading_preview')}
      </div>
    );
  } else if (state.kind === 'unavailable') {
    const reason = state.reason === 'not_world_readable' ? t('groups.public_no_preview_group') : state.reason === 'refused' ? t('groups.public_no_preview_room') : t('groups.public_preview_failed');
    messages = (
      <div className="vy-preview__state" role="status">
        <Icon icon={MessageSquareOff} size={28} />
        <strong>{t('groups.public_preview_unavailable')}</strong>
        <span>{reason}</span>
        <span className="vy-preview__hint">{t('groups.public_join_to_see')}</span>
      </div>
    );
  } else if (state.events.length === 0) {
    messages = (
      <div className="vy-preview__state" role="status">
        <strong>{t('groups.public_no_messages')}</strong>
        <span>{t('groups.public_no_messages_hint')}</span>
      </div>
    );
  } else {
    messages = (
      <ul className="vy-preview__messages" aria-label={t('groups.public_recent_messages')}>
        {state.events.map((event) => (
          <PreviewMessage key={event.getId()} client={client} room={joined ? joinedRoom : peeked} event={event} />
        ))}
      </ul>
    );
  }

  return (
    <section className="vy-preview" aria-label={name} data-testid="public-preview">
      <header className="vy-preview__header">
        <IconButton icon={ArrowLeft} label={t('common.back')} onClick={onBack} />
        <Avatar name={name} src={src} size={44} decorative />
        <div className="vy-preview__title">
          <h2 className="vy-preview__name">
            {name}
            {entry.worldReadable && <Icon icon={Globe} size={14} label={t('groups.public_world_readable')} className="vy-preview__globe" />}
          </h2>
          <span className="vy-preview__meta">
            {t('groups.public_members', { count: entry.members, formatted: new Intl.NumberFormat(language).format(entry.members) })} · {entry.canonicalAlias ?? roomId}
          </span>
        </div>
        {joined ? (
          <span className="vy-preview__joined">
            <Icon icon={Check} size={14} /> {t('groups.public_joined')}
          </span>
        ) : (
          <Button size="sm" onClick={() => void join()} disabled={joining}>
            {t('groups.public_join')}
          </Button>
        )}
      </header>
      {entry.topic && <p className="vy-preview__topic">{entry.topic}</p>}
      {joinError && (
        <p className="vy-preview__error" role="alert">
          {joinError}
        </p>
      )}
      <div className="vy-preview__body">{messages}</div>
      {!joined && (
        <div className="vy-preview__footer">
          <Button fullWidth onClick={() => void join()} loading={joining}>
            {t('groups.public_join_group')}
          </Button>
        </div>
      )}
    </section>
  );
}
