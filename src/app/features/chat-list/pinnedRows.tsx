import { useCallback, useRef } from 'react';
import { useTranslation } from '../../shared/i18n';
import { LinkButton } from '../../shared/ui';
import { archiveStore, archiveSync, useArchive } from '../archive';
import type { ChatListItem } from './useChatListItems';

/** The place in the pinned order that a pinned row dropped on `targetRoomId` takes, or null. */
export function pinnedDropIndex(pinnedIds: readonly string[], draggedRoomId: string, targetRoomId: string): number | null {
  if (draggedRoomId === targetRoomId || !pinnedIds.includes(draggedRoomId)) return null;
  const at = pinnedIds.indexOf(targetRoomId);
  return at < 0 ? null : at;
}

/** The pinned row `delta` places away from `roomId` among the rows shown, for the keyboard move. */
export function neighbourPinnedRow(items: readonly ChatListItem[], roomId: string, delta: -1 | 1): string | null {
  const pinned = items.filter((item): item is Extract<ChatListItem, { kind: 'room' }> => item.kind === 'room' && item.pinned).map((item) => item.roomId);
  const at = pinned.indexOf(roomId);
  if (at < 0) return null;
  return pinned[at + delta] ?? null;
}

/** Dragging (or Alt+arrows on) pinned rows reorders the pinned list the rows come from. */
export function usePinnedReorder(items: readonly ChatListItem[], inArchive: boolean) {
  const itemsRef = useRef(items);
  itemsRef.current = items;
  const onPinnedDrop = useCallback(
    (dragged: string, target: string) => {
      const state = archiveStore.getState();
      const list = inArchive ? state.lists.archivedPinnedRoomIds : state.lists.pinnedRoomIds;
      const index = pinnedDropIndex(list, dragged, target);
      if (index === null) return;
      if (inArchive) state.reorderArchivedPinnedRoom(dragged, index);
      else state.reorderPinnedRoom(dragged, index);
    },
    [inArchive],
  );
  const onMovePinned = useCallback(
    (roomId: string, delta: -1 | 1) => {
      const target = neighbourPinnedRow(itemsRef.current, roomId, delta);
      if (target) onPinnedDrop(roomId, target);
    },
    [onPinnedDrop],
  );
  return { onPinnedDrop, onMovePinned };
}

/**
 * While the archive record could not be read: the reason, and a way to try
 * again now. A record of a newer version is said to be read-only.
 */
export function ArchiveLoadNotice() {
  const { t } = useTranslation();
  const loadError = useArchive((s) => (s.isLoaded ? null : s.loadError));
  const newerVersion = useArchive((s) => s.newerVersion);
  if (newerVersion) {
    return (
      <div className="vy-list-notice" role="status">
        <span className="vy-list-notice__text">{t('archive.newer_version')}</span>
      </div>
    );
  }
  if (!loadError) return null;
  return (
    <div className="vy-list-notice" role="status">
      <span className="vy-list-notice__text">{t('archive.retrying', { reason: loadError })}</span>
      <LinkButton onClick={() => archiveSync.reload()}>{t('common.retry')}</LinkButton>
    </div>
  );
}
