import { memo, useEffect, useState, type DragEvent, type KeyboardEvent, type MouseEvent } from 'react';
import { MatrixEventEvent, RoomEvent, RoomStateEvent, type MatrixClient, type MatrixEvent, type RoomEmittedEvents } from 'matrix-js-sdk';
import { Clock, Pin } from 'lucide-react';
import { usePresence, useRoomSignal } from '../../entities/room';
import { useTranslation } from '../../shared/i18n';
import { Avatar, Badge, Icon, cx, presenceClass } from '../../shared/ui';
import { isEffectiveDMRoom, useAuthenticatedMedia } from '../../system/matrix';
import { useRoomBadge } from '../../system/state/unread';
import { PREVIEW_ICONS } from './previewIcons';
import { roomRowView, ROW_AVATAR_SIZE } from './rowView';
import { formatListTime } from './rules';
import { useRoomMuted } from './usePushRules';

// Everything that can change what a row says: new or removed events, a reset
// timeline, a rename, members coming and going, and a local echo being sent.
const ROW_EVENTS: readonly RoomEmittedEvents[] = [
  RoomEvent.Timeline,
  RoomEvent.TimelineReset,
  RoomEvent.Redaction,
  RoomEvent.RedactionCancelled,
  RoomEvent.LocalEchoUpdated,
  RoomEvent.Name,
  RoomEvent.MyMembership,
  RoomStateEvent.Members,
];

/** Re-renders when `event` finishes decrypting (the library decrypts in place). */
function useDecrypted(event: MatrixEvent | undefined): void {
  const [, setTick] = useState(0);
  useEffect(() => {
    if (!event) return;
    const bump = () => setTick((n) => n + 1);
    event.on(MatrixEventEvent.Decrypted, bump);
    return () => void event.removeListener(MatrixEventEvent.Decrypted, bump);
  }, [event]);
}

export interface RoomRowProps {
  client: MatrixClient;
  roomId: string;
  selected: boolean;
  pinned: boolean;
  /** Roving focus: only the active row is in the tab order. */
  active: boolean;
  onSelect: (roomId: string) => void;
  onContextMenu: (roomId: string, x: number, y: number) => void;
  /** Shows the role badge (group list). */
  showRole?: boolean;
  /** Pinned rows can be dragged onto another pinned row: the dragged room takes the target's place. */
  onPinnedDrop?: (draggedRoomId: string, targetRoomId: string) => void;
  /** Alt+Up/Down on a pinned row moves it by one place. */
  onMovePinned?: (roomId: string, delta: -1 | 1) => void;
}

export const PINNED_DRAG_TYPE = 'application/x-veyra-pinned-room';

export const RoomRow = memo(function RoomRow({ client, roomId, selected, pinned, active, onSelect, onContextMenu, showRole, onPinnedDrop, onMovePinned }: RoomRowProps) {
  const { t, language } = useTranslation();
  const room = client.getRoom(roomId);
  useRoomSignal(room, ROW_EVENTS);
  const view = room ? roomRowView(client, room, isEffectiveDMRoom(room), t) : null;
  useDecrypted(view?.previewEvent);
  const badge = useRoomBadge(room, selected);
  const muted = useRoomMuted(client, roomId);
  const presence = usePresence(client, view?.presenceUserId);
  const avatarSrc = useAuthenticatedMedia(client, view?.avatar.url);
  const [drag, setDrag] = useState<'none' | 'source' | 'target'>('none');
  if (!room || !view) return null;
  const reorderable = pinned && !!onPinnedDrop;

  const unread = badge.total > 0;
  const PreviewIcon = PREVIEW_ICONS[view.preview.type];
  const time = formatListTime(view.time, Date.now(), language, t);

  const openMenu = (event: MouseEvent<HTMLButtonElement>) => {
    event.preventDefault();
    onContextMenu(roomId, event.clientX, event.clientY);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>) => {
    // The keyboard's context-menu key and Shift+F10 open the menu at the row.
    if (event.key === 'ContextMenu' || (event.key === 'F10' && event.shiftKey)) {
      event.preventDefault();
      const rect = event.currentTarget.getBoundingClientRect();
      onContextMenu(roomId, rect.left + 24, rect.top + rect.height / 2);
    } else if (pinned && onMovePinned && event.altKey && (event.key === 'ArrowUp' || event.key === 'ArrowDown')) {
      event.preventDefault();
      onMovePinned(roomId, event.key === 'ArrowUp' ? -1 : 1);
    }
  };
  const acceptsDrop = (event: DragEvent<HTMLButtonElement>) => reorderable && event.dataTransfer.types.includes(PINNED_DRAG_TYPE);

  return (
    <button
      type="button"
      className={cx(
        'vy-room-row',
        selected && 'vy-room-row--selected',
        unread && 'vy-room-row--unread',
        drag === 'source' && 'vy-room-row--dragging',
        drag === 'target' && 'vy-room-row--drop-target',
      )}
      aria-current={selected || undefined}
      aria-keyshortcuts={reorderable && onMovePinned ? 'Alt+ArrowUp Alt+ArrowDown' : undefined}
      tabIndex={active ? 0 : -1}
      data-row-key={roomId}
      data-pinned={pinned || undefined}
      draggable={reorderable || undefined}
      onClick={() => onSelect(roomId)}
      onContextMenu={openMenu}
      onKeyDown={onKeyDown}
      onDragStart={(event) => {
        if (!reorderable) return;
        event.dataTransfer.setData(PINNED_DRAG_TYPE, roomId);
        event.dataTransfer.effectAllowed = 'move';
        setDrag('source');
      }}
      onDragEnd={() => setDrag('none')}
      onDragOver={(event) => {
        if (!acceptsDrop(event)) return;
        event.preventDefault();
        event.dataTransfer.dropEffect = 'move';
        if (drag !== 'source' && drag !== 'target') setDrag('target');
      }}
      onDragLeave={() => drag === 'target' && setDrag('none')}
      onDrop={(event) => {
        if (!acceptsDrop(event)) return;
        event.preventDefault();
        setDrag('none');
        const dragged = event.dataTransfer.getData(PINNED_DRAG_TYPE);
        if (dragged && dragged !== roomId) onPinnedDrop?.(dragged, roomId);
      }}
    >
      <span className={cx('vy-room-row__avatar', view.isDirect && presenceClass(presence))}>
        <Avatar name={view.avatar.name} src={avatarSrc} size={ROW_AVATAR_SIZE} decorative />
      </span>
      <span className="vy-room-row__name">
        {view.pendingInvite && <Icon icon={Clock} size={13} className="vy-room-row__pending" label={t('chats.waiting_for_partner')} />}
        {view.name}
      </span>
      {showRole && view.role && <span className={cx('vy-role', `vy-role--${view.role}`)}>{t(`chats.role_${view.role}`)}</span>}
      <span className="vy-room-row__time">{time}</span>
      <span className="vy-room-row__preview">
        {PreviewIcon && <Icon icon={PreviewIcon} size={14} className="vy-room-row__preview-icon" />}
        {view.preview.text}
      </span>
      <span className="vy-room-row__meta">
        {pinned && <Icon icon={Pin} size={14} className="vy-room-row__pin" label={t('chats.pinned')} />}
        {muted && (
          <span className="vy-room-row__muted" role="img" aria-label={t('chats.muted')} title={t('chats.muted')}>
            ●
          </span>
        )}
        <Badge count={badge.total} tone={badge.highlight > 0 ? 'danger' : 'accent'} label={t('chats.unread_count', { count: badge.total })} />
      </span>
    </button>
  );
});
