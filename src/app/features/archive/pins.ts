import { useMemo } from 'react';
import type { ArchiveLists } from './rules';
import { useArchive } from './store';

/** What the chat lists read from the archive: the pinned orders and the archived set. */
export interface ArchivePins {
  pinnedIds: readonly string[];
  archivedPinnedIds: readonly string[];
  archivedIds: ReadonlySet<string>;
}

export const NO_ARCHIVE_PINS: ArchivePins = Object.freeze({ pinnedIds: [], archivedPinnedIds: [], archivedIds: new Set<string>() });

export function archivePins(lists: ArchiveLists): ArchivePins {
  return { pinnedIds: lists.pinnedRoomIds, archivedPinnedIds: lists.archivedPinnedRoomIds, archivedIds: new Set(lists.archivedRoomIds) };
}

export function useArchivePins(): ArchivePins {
  const lists = useArchive((s) => s.lists);
  return useMemo(() => archivePins(lists), [lists]);
}
