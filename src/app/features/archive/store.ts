// The archive store: archived, pinned and archived-pinned rooms from the
// "io.veyra.chats.archive" record. Like the folders, changes wait for a real
// read and a record of a newer version is never written.
import { useStore } from 'zustand';
import { createStore } from 'zustand/vanilla';
import { t } from '../../shared/i18n';
import { createLogger } from '../../system/observability/logger';
import { toFriendlyErrorMessage } from '../../system/observability/friendlyError';
import { AccountRecordSync, type RecordSource } from '../../system/state/account-records';
import {
  ARCHIVE_EVENT_TYPE,
  EMPTY_ARCHIVE_LISTS,
  archiveRecord,
  archiveRoom,
  parseArchiveRecord,
  pinArchivedRoom,
  pinRoom,
  reorderArchivedPinnedRoom,
  reorderPinnedRoom,
  togglePin,
  unarchiveRoom,
  unpinArchivedRoom,
  unpinRoom,
  type ArchiveLists,
} from './rules';

const log = createLogger('ArchiveStore');

export const ARCHIVE_SAVE_DEBOUNCE_MS = 500;

export interface ArchiveState {
  lists: ArchiveLists;
  isLoaded: boolean;
  isSyncing: boolean;
  error: string | null;
  lastLocalChangeAt: number;
  loadError: string | null;
  newerVersion: boolean;
}

type ListChange = (lists: ArchiveLists, roomId: string) => ArchiveLists;

export interface ArchiveActions {
  /** Each returns false when the change could not be made (record not read yet, or of a newer version). */
  archiveRoom(roomId: string): boolean;
  unarchiveRoom(roomId: string): boolean;
  pinRoom(roomId: string): boolean;
  unpinRoom(roomId: string): boolean;
  pinArchivedRoom(roomId: string): boolean;
  unpinArchivedRoom(roomId: string): boolean;
  togglePin(roomId: string): boolean;
  reorderPinnedRoom(roomId: string, newIndex: number): boolean;
  reorderArchivedPinnedRoom(roomId: string, newIndex: number): boolean;
  isArchived(roomId: string): boolean;
  isPinned(roomId: string): boolean;
  isArchivedPinned(roomId: string): boolean;
  loadFromAccountData(raw: unknown): void;
  toAccountData(): Record<string, unknown>;
  setIsSyncing(syncing: boolean): void;
  setError(error: string | null): void;
  setLoadError(error: string | null): void;
  reset(): void;
}

export type ArchiveStore = ArchiveState & ArchiveActions;

export const ARCHIVE_INITIAL: ArchiveState = {
  lists: EMPTY_ARCHIVE_LISTS,
  isLoaded: false,
  isSyncing: false,
  error: null,
  lastLocalChangeAt: 0,
  loadError: null,
  newerVersion: false,
};

export function createArchiveStore({ now = Date.now }: { now?: () => number } = {}) {
  return createStore<ArchiveStore>()((set, get) => {
    const change = (op: ListChange) => (roomId: string) => {
      const state = get();
      if (!state.isLoaded || state.newerVersion) return false;
      const lists = op(state.lists, roomId);
      if (lists !== state.lists) set({ lists, lastLocalChangeAt: now() });
      return true;
    };
    const reorderWith = (op: (lists: ArchiveLists, roomId: string, index: number) => ArchiveLists) => (roomId: string, index: number) =>
      change((lists, id) => op(lists, id, index))(roomId);

    return {
      ...ARCHIVE_INITIAL,
      archiveRoom: change(archiveRoom),
      unarchiveRoom: change(unarchiveRoom),
      pinRoom: change(pinRoom),
      unpinRoom: change(unpinRoom),
      pinArchivedRoom: change(pinArchivedRoom),
      unpinArchivedRoom: change(unpinArchivedRoom),
      togglePin: change(togglePin),
      reorderPinnedRoom: reorderWith(reorderPinnedRoom),
      reorderArchivedPinnedRoom: reorderWith(reorderArchivedPinnedRoom),
      isArchived: (roomId) => get().lists.archivedRoomIds.includes(roomId),
      isPinned: (roomId) => get().lists.pinnedRoomIds.includes(roomId),
      isArchivedPinned: (roomId) => get().lists.archivedPinnedRoomIds.includes(roomId),
      loadFromAccountData(raw) {
        const read = parseArchiveRecord(raw);
        if (read.kind === 'lists') {
          if (read.updatedAt !== undefined && read.updatedAt < get().lastLocalChangeAt) return;
          set({ lists: read.lists, isLoaded: true, newerVersion: false, error: null });
          return;
        }
        if (read.kind === 'unknown-version') log.warn('Unknown version:', read.version);
        set({ lists: EMPTY_ARCHIVE_LISTS, lastLocalChangeAt: 0, isLoaded: true, newerVersion: read.kind === 'unknown-version', error: null });
      },
      toAccountData() {
        const { lists, lastLocalChangeAt } = get();
        return archiveRecord(lists, lastLocalChangeAt || now());
      },
      setIsSyncing: (isSyncing) => set({ isSyncing }),
      setError: (error) => set({ error }),
      setLoadError: (loadError) => set({ loadError }),
      reset: () => set({ ...ARCHIVE_INITIAL }),
    };
  });
}

export type ArchiveStoreApi = ReturnType<typeof createArchiveStore>;

export function archiveRecordSource(store: ArchiveStoreApi): RecordSource {
  return {
    type: ARCHIVE_EVENT_TYPE,
    debounceMs: ARCHIVE_SAVE_DEBOUNCE_MS,
    logName: 'ArchiveStore',
    data: () => store.getState().lists,
    isLoaded: () => store.getState().isLoaded,
    isReadOnly: () => store.getState().newerVersion,
    toRecord: () => store.getState().toAccountData(),
    load: (raw) => store.getState().loadFromAccountData(raw),
    setSyncing: (syncing) => store.getState().setIsSyncing(syncing),
    setSaveFailed: (failed) => store.getState().setError(failed ? t('archive.save_failed') : null),
    setLoadError: (error) => store.getState().setLoadError(error === null ? null : toFriendlyErrorMessage(error, t('archive.load_failed'))),
    subscribe: (listener) => store.subscribe(listener),
  };
}

export const archiveStore = createArchiveStore();
export const archiveSync = new AccountRecordSync(archiveRecordSource(archiveStore));

export function useArchive<T>(selector: (state: ArchiveStore) => T): T {
  return useStore(archiveStore, selector);
}
