import { memo, type KeyboardEvent, type MouseEvent } from 'react';
import { EventType, RoomEvent, RoomStateEvent, type MatrixClient, type RoomEmittedEvents } from 'matrix-js-sdk';
import { Lock, LockOpen } from 'lucide-react';
import { getAvatarInfoForRoom, usePresence, useRoomSignal } from '../../entities/room';
import { useTranslation } from '../../shared/i18n';
import { Avatar, Badge, Icon, cx, presenceClass } from '../../shared/ui';
import { isEffectiveDMRoom, useAuthenticatedMedia } from '../../system/matrix';
import { useRoomBadge } from '../../system/state/unread';
import { roomRowView } from './rowView';
import { eventPreview, formatListTime, truncatePreview } from './rules';
import './ChatList.css';

const FOLDER_ROW_EVENTS: readonly RoomEmittedEvents[] = [RoomEvent.Timeline, RoomEvent.TimelineReset, RoomEvent.Redaction, RoomEvent.Name, RoomStateEvent.Members, RoomStateEvent.Events];

export const FOLDER_ROOM_AVATAR_SIZE = 54;
export const FOLDER_ROOM_DRAG_TYPE = 'application/x-veyra-folder-room';

export interface FolderRoomRowProps {
  client: MatrixClient;
  roomId: string;
  /** The folder the row is listed under (dragging moves it from there). */
  folderId: string;
  /** Left padding, by the folder's level. */
  indent: number;
  selected: boolean;
  active: boolean;
  onSelect: (roomId: string) => void;
  onContextMenu: (roomId: string, x: number, y: number) => void;
}

/**
 * The plainer row of the folder lists: a larger avatar, the lock, name, time,
 * preview and the unread count; no role, pin, mute or highlight colour.
 */
export const FolderRoomRow = memo(function FolderRoomRow({ client, roomId, folderId, indent, selected, active, onSelect, onContextMenu }: FolderRoomRowProps) {
  const { t, language } = useTranslation();
  const room = client.getRoom(roomId);
  useRoomSignal(room, FOLDER_ROW_EVENTS);
  const isDirect = room ? isEffectiveDMRoom(room) : false;
  const view = room ? roomRowView(client, room, isDirect, t) : null;
  const badge = useRoomBadge(room, false);
  const presence = usePresence(client, view?.presenceUserId);
  const avatar = room ? getAvatarInfoForRoom(client, room, FOLDER_ROOM_AVATAR_SIZE, isDirect, t('chats.chat')) : undefined;
  const avatarSrc = useAuthenticatedMedia(client, avatar?.url);
  if (!room || !view) return null;
  const encrypted = !!room.currentState.getStateEvents(EventType.RoomEncryption, '');
  const name = isDirect ? view.name : room.name || t('chats.chat');
  const rawPreview = eventPreview(view.previewEvent, t).text;
  const preview = rawPreview === '' ? t('folders.no_messages') : truncatePreview(rawPreview);
  const time = view.time > 0 ? formatListTime(view.time, Date.now(), language, t) : '';

  const openMenu = (event: MouseEvent<HTMLButtonElement>) => {
    event.preventDefault();
    onContextMenu(roomId, event.clientX, event.clientY);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (event.key === 'ContextMenu' || (event.key === 'F10' && event.shiftKey)) {
      event.preventDefault();
      const rect = event.currentTarget.getBoundingClientRect();
      onContextMenu(roomId, rect.left + 24, rect.top + rect.height / 2);
    }
  };

  return (
    <button
      type="button"
      className={cx('vy-folder-room', selected && 'vy-folder-room--selected')}
      style={{ paddingInlineStart: indent }}
      aria-current={selected || undefined}
      tabIndex={active ? 0 : -1}
      data-row-key={`room:${folderId}:${roomId}`}
      data-room-id={roomId}
      draggable
      onDragStart={(event) => {
        event.dataTransfer.setData(FOLDER_ROOM_DRAG_TYPE, JSON.stringify({ roomId, folderId }));
        event.dataTransfer.effectAllowed = 'move';
      }}
      onClick={() => onSelect(roomId)}
      onContextMenu={openMenu}
      onKeyDown={onKeyDown}
    >
      <span className={cx('vy-folder-room__avatar', isDirect && presenceClass(presence))}>
        <Avatar name={avatar?.name ?? view.avatar.name} src={avatarSrc} size={FOLDER_ROOM_AVATAR_SIZE} decorative />
      </span>
      <span className="vy-folder-room__name">
        <Icon icon={encrypted ? Lock : LockOpen} size={13} className="vy-folder-room__lock" label={encrypted ? t('folders.encrypted') : t('folders.not_encrypted')} />
        <span className="vy-folder-room__title">{name}</span>
      </span>
      <span className="vy-folder-room__time">{time}</span>
      <span className="vy-folder-room__preview">{preview}</span>
      <span className="vy-folder-room__meta">
        <Badge count={badge.total} tone="accent" label={t('chats.unread_count', { count: badge.total })} />
      </span>
    </button>
  );
});
