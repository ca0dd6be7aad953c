// The folders store: the tree of the "io.veyra.local.folders" record, its
// load and save state, and the operations the screens call. Changes are
// refused until the record was really read, and never made to a record of a
// newer version, so a failed read can never lead to an overwrite.
import { useStore } from 'zustand';
import { createStore } from 'zustand/vanilla';
import { t } from '../../shared/i18n';
import { createLogger } from '../../system/observability/logger';
import { toFriendlyErrorMessage } from '../../system/observability/friendlyError';
import { AccountRecordSync, type RecordSource } from '../../system/state/account-records';
import {
  FOLDER_REFUSAL_TEXT,
  FOLDERS_EVENT_TYPE,
  FolderIndex,
  addRoomToFolder as addRoom,
  createFolder as create,
  deleteFolder as remove,
  foldersRecord,
  moveFolder as move,
  moveRoomToFolder as moveRoom,
  newFolderId,
  parseFoldersRecord,
  removeRoomFromFolder as removeRoom,
  updateFolder as update,
  type Folder,
  type FolderEdit,
  type FolderRefusal,
} from './rules';

const log = createLogger('FoldersStore');

export const FOLDERS_SAVE_DEBOUNCE_MS = 1000;

export interface FoldersState {
  folders: Folder[];
  isLoaded: boolean;
  isSyncing: boolean;
  /** Shown by the folder panels: a refused change or a failed save. */
  error: string | null;
  lastLocalChangeAt: number;
  /** The first read failed; it is tried again. */
  loadError: string | null;
  /** The record was written by a newer version: shown empty, never written. */
  newerVersion: boolean;
}

export interface FoldersActions {
  /** The new folder's id, or "" when refused (the reason is in `error`). */
  createFolder(name: string, parentId: string | null, icon?: string, color?: string): string;
  updateFolder(id: string, edit: FolderEdit): boolean;
  deleteFolder(id: string): boolean;
  addRoomToFolder(folderId: string, roomId: string): boolean;
  removeRoomFromFolder(folderId: string, roomId: string): boolean;
  moveRoomToFolder(roomId: string, fromId: string | null, toId: string): boolean;
  moveFolder(id: string, newParentId: string | null): boolean;
  loadFromAccountData(raw: unknown): void;
  setIsSyncing(syncing: boolean): void;
  setError(error: string | null): void;
  setLoadError(error: string | null): void;
  toAccountData(): Record<string, unknown>;
  reset(): void;
}

export type FoldersStore = FoldersState & FoldersActions;

export const FOLDERS_INITIAL: FoldersState = {
  folders: [],
  isLoaded: false,
  isSyncing: false,
  error: null,
  lastLocalChangeAt: 0,
  loadError: null,
  newerVersion: false,
};

export interface FoldersStoreDeps {
  now?: () => number;
  random?: () => number;
}

export function createFoldersStore({ now = Date.now, random = Math.random }: FoldersStoreDeps = {}) {
  return createStore<FoldersStore>()((set, get) => {
    /** Whether a change may be made now; sets the reason otherwise. */
    const writable = (): boolean => {
      const state = get();
      if (state.newerVersion) {
        set({ error: t('folders.newer_version') });
        return false;
      }
      if (!state.isLoaded) {
        set({ error: t('folders.not_loaded') });
        return false;
      }
      return true;
    };
    const refuse = (refusal: FolderRefusal): false => {
      const text = FOLDER_REFUSAL_TEXT[refusal];
      set({ error: t(text.key, text.values) });
      return false;
    };
    const commit = (folders: Folder[], at: number) => {
      set({ folders, lastLocalChangeAt: at, error: null });
      return true;
    };

    return {
      ...FOLDERS_INITIAL,
      createFolder(name, parentId, icon, color) {
        if (!writable()) return '';
        const at = now();
        const result = create(get().folders, { name, parentId, icon, color }, at, newFolderId(at, random));
        if (!result.ok) {
          refuse(result.refusal);
          return '';
        }
        commit(result.folders, at);
        return result.id ?? '';
      },
      updateFolder(id, edit) {
        if (!writable()) return false;
        const at = now();
        return commit(update(get().folders, id, edit, at), at);
      },
      deleteFolder(id) {
        if (!writable()) return false;
        return commit(remove(get().folders, id), now());
      },
      addRoomToFolder(folderId, roomId) {
        if (!writable()) return false;
        const at = now();
        return commit(addRoom(get().folders, folderId, roomId, at), at);
      },
      removeRoomFromFolder(folderId, roomId) {
        if (!writable()) return false;
        const at = now();
        return commit(removeRoom(get().folders, folderId, roomId, at), at);
      },
      moveRoomToFolder(roomId, fromId, toId) {
        if (!writable()) return false;
        const at = now();
        return commit(moveRoom(get().folders, roomId, fromId, toId, at), at);
      },
      moveFolder(id, newParentId) {
        if (!writable()) return false;
        const at = now();
        const result = move(get().folders, id, newParentId, at);
        return result.ok ? commit(result.folders, at) : refuse(result.refusal);
      },
      loadFromAccountData(raw) {
        const read = parseFoldersRecord(raw, now());
        switch (read.kind) {
          case 'none':
            set({ folders: [], isLoaded: true, newerVersion: false, error: null });
            return;
          case 'unknown-version':
            log.warn('Unknown version:', read.version);
            set({ folders: [], isLoaded: true, newerVersion: true, error: null });
            return;
          default:
            // A late echo of an older write must not undo newer local changes.
            if (read.updatedAt !== undefined && read.updatedAt < get().lastLocalChangeAt) return;
            set({ folders: read.folders, isLoaded: true, newerVersion: false, error: null });
        }
      },
      setIsSyncing: (isSyncing) => set({ isSyncing }),
      setError: (error) => set({ error }),
      setLoadError: (loadError) => set({ loadError }),
      toAccountData() {
        const { folders, lastLocalChangeAt } = get();
        return foldersRecord(folders, lastLocalChangeAt || now());
      },
      reset: () => set({ ...FOLDERS_INITIAL }),
    };
  });
}

export type FoldersStoreApi = ReturnType<typeof createFoldersStore>;

/** The record source that keeps `store` in step with the account data. */
export function foldersRecordSource(store: FoldersStoreApi): RecordSource {
  return {
    type: FOLDERS_EVENT_TYPE,
    debounceMs: FOLDERS_SAVE_DEBOUNCE_MS,
    logName: 'FoldersStore',
    data: () => store.getState().folders,
    isLoaded: () => store.getState().isLoaded,
    isReadOnly: () => store.getState().newerVersion,
    toRecord: () => store.getState().toAccountData(),
    load: (raw) => store.getState().loadFromAccountData(raw),
    setSyncing: (syncing) => store.getState().setIsSyncing(syncing),
    setSaveFailed: (failed) => store.getState().setError(failed ? t('folders.save_failed') : null),
    setLoadError: (error) => store.getState().setLoadError(error === null ? null : toFriendlyErrorMessage(error, t('folders.load_failed'))),
    subscribe: (listener) => store.subscribe(listener),
  };
}

/** The page's one folders store and its synchronisation. */
export const foldersStore = createFoldersStore();
export const foldersSync = new AccountRecordSync(foldersRecordSource(foldersStore));

export function useFolders<T>(selector: (state: FoldersStore) => T): T {
  return useStore(foldersStore, selector);
}

const indexCache = new WeakMap<readonly Folder[], FolderIndex>();

/** The index of a folder list, built once per list. */
export function folderIndexOf(folders: readonly Folder[]): FolderIndex {
  let index = indexCache.get(folders);
  if (!index) indexCache.set(folders, (index = new FolderIndex(folders)));
  return index;
}
