import { useEffect, useRef } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { Archive, ArchiveRestore, Bell, BellOff, CheckCheck, LogOut, Pin, PinOff } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Menu, MenuDivider, MenuItem, Portal } from '../../shared/ui';
import { useSettingsStore } from '../../system/state/settings';
import { applyPushRuleChanges, markRoomAsRead, planMuteToggle, pushRulesOf } from '../../system/state/unread';
import { archiveStore, isPinnedForMenu, toggleArchive, useArchive } from '../archive';
import { FolderSubmenu } from '../folders';
import { useRoomMuted } from './usePushRules';

export interface RoomMenuTarget {
  roomId: string;
  x: number;
  y: number;
}

export interface RoomContextMenuProps {
  client: MatrixClient;
  target: RoomMenuTarget | null;
  onClose: () => void;
  /** The room was left; the screen deselects it when it was open. */
  onLeft: (roomId: string) => void;
}

/** Menu of a chat-list row, opened at the pointer. Every action closes it; failures are logged and the lists stay as they are. */
export function RoomContextMenu({ client, target, onClose, onLeft }: RoomContextMenuProps) {
  if (!target) return null;
  return <OpenRoomContextMenu key={`${target.roomId}@${target.x},${target.y}`} client={client} target={target} onClose={onClose} onLeft={onLeft} />;
}

function OpenRoomContextMenu({ client, target, onClose, onLeft }: RoomContextMenuProps & { target: RoomMenuTarget }) {
  const { t } = useTranslation();
  const anchor = useRef<HTMLSpanElement>(null);
  const muted = useRoomMuted(client, target.roomId);
  const { roomId } = target;
  const archiveReady = useArchive((s) => s.isLoaded && !s.newerVersion);
  const archived = useArchive((s) => s.lists.archivedRoomIds.includes(roomId));
  const pinned = useArchive((s) => isPinnedForMenu(s.lists, roomId));

  // Escape closes the menu wherever the focus is.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        event.stopPropagation();
        onClose();
      }
    };
    document.addEventListener('keydown', onKey, true);
    return () => document.removeEventListener('keydown', onKey, true);
  }, [onClose]);

  const act = (work: () => Promise<unknown>, failure: string) => () => {
    onClose();
    work().catch((error: unknown) => console.error(failure, error));
  };

  const markRead = act(async () => {
    const room = client.getRoom(roomId);
    if (room) await markRoomAsRead(client, room, useSettingsStore.getState().settings.showReadReceipts);
  }, 'Failed to mark as read:');
  const toggleMute = act(() => applyPushRuleChanges(client, planMuteToggle(roomId, pushRulesOf(client))), 'Failed to mute/unmute room:');
  const togglePin = () => {
    onClose();
    archiveStore.getState().togglePin(roomId);
  };
  const archive = () => {
    onClose();
    toggleArchive(client, roomId);
  };
  const leave = act(async () => {
    await client.leave(roomId);
    onLeft(roomId);
  }, 'Failed to leave room:');

  return (
    <>
      <Portal>
        <span ref={anchor} className="vy-point-anchor" style={{ left: target.x, top: target.y }} aria-hidden="true" />
      </Portal>
      <Menu open onClose={onClose} anchorRef={anchor} label={t('chats.room_menu')} className="vy-room-menu">
        <MenuItem icon={CheckCheck} onSelect={markRead}>
          {t('chats.mark_as_read')}
        </MenuItem>
        <MenuItem icon={muted ? Bell : BellOff} onSelect={toggleMute}>
          {muted ? t('chats.unmute') : t('chats.mute')}
        </MenuItem>
        <MenuItem icon={pinned ? PinOff : Pin} onSelect={togglePin} disabled={!archiveReady}>
          {pinned ? t('archive.unpin') : t('archive.pin')}
        </MenuItem>
        <FolderSubmenu roomId={roomId} menuX={target.x} onDone={onClose} />
        <MenuItem icon={archived ? ArchiveRestore : Archive} onSelect={archive} disabled={!archiveReady}>
          {archived ? t('archive.unarchive') : t('archive.archive')}
        </MenuItem>
        <MenuDivider />
        <MenuItem icon={LogOut} tone="danger" onSelect={leave}>
          {t('chats.leave_chat')}
        </MenuItem>
      </Menu>
    </>
  );
}
