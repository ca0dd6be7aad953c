// The "folders" section's sidebar: the folder tree with the chats of the
// open folders, drawn through a virtualised list so a tree of a thousand
// folders and thousands of chats stays cheap.
import { memo, useCallback, useEffect, useMemo, useRef, useState, type DragEvent, type KeyboardEvent } from 'react';
import { useVirtualizer } from '@tanstack/react-virtual';
import type { MatrixClient } from 'matrix-js-sdk';
import { ChevronRight, FolderPlus } from 'lucide-react';
import { useStore } from 'zustand';
import { createStore } from 'zustand/vanilla';
import { FOLDER_ROOM_DRAG_TYPE, FolderRoomRow, RoomContextMenu, type RoomMenuTarget } from '../../features/chat-list';
import {
  FolderAvatar,
  FolderContextMenu,
  MAX_ROOT_FOLDERS,
  buildFolderView,
  folderIndexOf,
  folderRowIndent,
  foldersStore,
  foldersSync,
  roomRowIndent,
  useFolders,
  type FolderMenuTarget,
  type FolderViewRow,
} from '../../features/folders';
import { useTranslation } from '../../shared/i18n';
import { Badge, Button, ErrorBoundary, Icon, LinkButton, Notice, cx } from '../../shared/ui';
import { navigationStore } from '../../system/state/navigation';
import { lastActiveOf, useRoomListSnapshot } from '../../system/state/rooms';
import { SearchBox, SidebarHeader } from './SidebarParts';
import './ChatSidebar.css';
import './FoldersSidebar.css';

export const FOLDER_ROW_HEIGHT = 60;
export const FOLDER_ROOM_ROW_HEIGHT = 70;
export const FOLDER_DRAG_TYPE = 'application/x-veyra-folder';
/** After a chat is dragged into another folder the tree is saved this soon, as after the room menu. */
const SAVE_AFTER_MOVE_MS = 100;

/** What the tree keeps while the user moves between sections: open and selected folders, the search. */
export const folderTreeState = createStore<{
  expanded: ReadonlySet<string>;
  selectedFolderId: string | null;
  searchText: string;
}>()(() => ({ expanded: new Set<string>(), selectedFolderId: null, searchText: '' }));

function toggleExpanded(folderId: string, open?: boolean): void {
  const { expanded } = folderTreeState.getState();
  const next = new Set(expanded);
  const shouldOpen = open ?? !next.has(folderId);
  if (shouldOpen) next.add(folderId);
  else next.delete(folderId);
  folderTreeState.setState({ expanded: next });
}

function saveSoon(): void {
  setTimeout(() => void foldersSync.forceSave(), SAVE_AFTER_MOVE_MS);
}

/** The rows of the tree, recomputed when folders, open folders, the search or the rooms' activity change. */
export function useFolderViewRows(client: MatrixClient): FolderViewRow[] {
  const folders = useFolders((s) => s.folders);
  const { expanded, searchText } = useStore(folderTreeState);
  const activity = useRoomListSnapshot().version;
  return useMemo(
    () =>
      buildFolderView({
        index: folderIndexOf(folders),
        expanded,
        searchText,
        activityOf: (roomId) => {
          const room = client.getRoom(roomId);
          return room ? lastActiveOf(room) : undefined;
        },
      }),
    // Activity only re-orders the rooms of open folders.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [client, folders, expanded, searchText, activity],
  );
}

interface FolderRowProps {
  client: MatrixClient;
  row: Extract<FolderViewRow, { kind: 'folder' }>;
  selected: boolean;
  active: boolean;
  onMenu: (folderId: string, x: number, y: number) => void;
  onFolderDragStart: (folderId: string) => void;
  onDragEnd: () => void;
}

const FolderRow = memo(function FolderRow({ client, row, selected, active, onMenu, onFolderDragStart, onDragEnd }: FolderRowProps) {
  const { t } = useTranslation();
  const [dropTarget, setDropTarget] = useState(false);
  const { folder } = row;
  const accepts = (event: DragEvent) => event.dataTransfer.types.includes(FOLDER_ROOM_DRAG_TYPE) || event.dataTransfer.types.includes(FOLDER_DRAG_TYPE);

  const onDrop = (event: DragEvent) => {
    if (!accepts(event)) return;
    event.preventDefault();
    setDropTarget(false);
    onDragEnd();
    const roomData = event.dataTransfer.getData(FOLDER_ROOM_DRAG_TYPE);
    if (roomData) {
      try {
        const { roomId, folderId } = JSON.parse(roomData) as { roomId?: unknown; folderId?: unknown };
        if (typeof roomId === 'string' && foldersStore.getState().moveRoomToFolder(roomId, typeof folderId === 'string' ? folderId : null, folder.id)) saveSoon();
      } catch {
        /* not ours */
      }
      return;
    }
    const movedId = event.dataTransfer.getData(FOLDER_DRAG_TYPE);
    if (movedId && movedId !== folder.id && foldersStore.getState().moveFolder(movedId, folder.id)) {
      toggleExpanded(folder.id, true);
      saveSoon();
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (event.key === 'ContextMenu' || (event.key === 'F10' && event.shiftKey)) {
      event.preventDefault();
      const rect = event.currentTarget.getBoundingClientRect();
      onMenu(folder.id, rect.left + 24, rect.top + rect.height / 2);
    } else if (event.key === 'ArrowRight' && row.expandable && !row.expanded) {
      event.preventDefault();
      toggleExpanded(folder.id, true);
    } else if (event.key === 'ArrowLeft' && row.expanded) {
      event.preventDefault();
      toggleExpanded(folder.id, false);
    }
  };

  return (
    <div
      className={cx('vy-folder-row', selected && 'vy-folder-row--selected', dropTarget && 'vy-folder-row--drop-target')}
      style={{ paddingInlineStart: folderRowIndent(row.level) }}
      onDragOver={(event) => {
        if (!accepts(event)) return;
        event.preventDefault();
        event.dataTransfer.dropEffect = 'move';
        if (!dropTarget) setDropTarget(true);
      }}
      onDragLeave={() => setDropTarget(false)}
      onDrop={onDrop}
    >
      <button
        type="button"
        className={cx('vy-folder-row__chevron', row.expanded && 'vy-folder-row__chevron--open')}
        aria-label={row.expanded ? t('folders.collapse', { name: folder.name }) : t('folders.expand', { name: folder.name })}
        aria-expanded={row.expanded}
        tabIndex={-1}
        disabled={!row.expandable}
        style={row.expandable ? undefined : { visibility: 'hidden' }}
        onClick={() => toggleExpanded(folder.id)}
      >
        <Icon icon={ChevronRight} size={16} />
      </button>
      <button
        type="button"
        className="vy-folder-row__main"
        aria-expanded={row.expandable ? row.expanded : undefined}
        aria-current={selected || undefined}
        tabIndex={active ? 0 : -1}
        data-row-key={row.key}
        data-folder-id={folder.id}
        draggable
        onDragStart={(event) => {
          event.dataTransfer.setData(FOLDER_DRAG_TYPE, folder.id);
          event.dataTransfer.effectAllowed = 'move';
          onFolderDragStart(folder.id);
        }}
        onDragEnd={onDragEnd}
        onClick={() => {
          folderTreeState.setState({ selectedFolderId: folder.id });
          if (row.expandable) toggleExpanded(folder.id);
        }}
        onContextMenu={(event) => {
          event.preventDefault();
          onMenu(folder.id, event.clientX, event.clientY);
        }}
        onKeyDown={onKeyDown}
      >
        <FolderAvatar client={client} folder={folder} size={40} />
        <span className="vy-folder-row__text">
          <span className="vy-folder-row__name">{folder.name}</span>
          <span className="vy-folder-row__count">{t('folders.chat_count', { count: row.chatCount })}</span>
        </span>
        <Badge count={row.chatCount} tone="muted" className="vy-folder-row__badge" label={t('folders.chat_count', { count: row.chatCount })} />
      </button>
    </div>
  );
});

export interface FoldersSidebarProps {
  client: MatrixClient;
  selectedRoomId: string | null;
  onSelectRoom: (roomId: string) => void;
  onRoomLeft: (roomId: string) => void;
}

/** The folder tree with its search, the load state of the record and the "Create Folder" button. */
export function FoldersSidebar({ client, selectedRoomId, onSelectRoom, onRoomLeft }: FoldersSidebarProps) {
  const { t } = useTranslation();
  const rows = useFolderViewRows(client);
  const { selectedFolderId, searchText } = useStore(folderTreeState);
  const folders = useFolders((s) => s.folders);
  const isLoaded = useFolders((s) => s.isLoaded);
  const loadError = useFolders((s) => s.loadError);
  const newerVersion = useFolders((s) => s.newerVersion);
  const error = useFolders((s) => s.error);
  const rootCount = folderIndexOf(folders).rootCount();
  const [roomMenu, setRoomMenu] = useState<RoomMenuTarget | null>(null);
  const [folderMenu, setFolderMenu] = useState<FolderMenuTarget | null>(null);
  const [draggingFolder, setDraggingFolder] = useState<string | null>(null);
  const scrollRef = useRef<HTMLDivElement>(null);
  const [activeKey, setActiveKey] = useState<string | null>(null);
  const focusKey = useRef<string | null>(null);

  const openRoomMenu = useCallback((roomId: string, x: number, y: number) => setRoomMenu({ roomId, x, y }), []);
  const closeRoomMenu = useCallback(() => setRoomMenu(null), []);
  const openFolderMenu = useCallback((folderId: string, x: number, y: number) => setFolderMenu({ folderId, x, y }), []);
  const closeFolderMenu = useCallback(() => setFolderMenu(null), []);
  const onFolderDragStart = useCallback((id: string) => setDraggingFolder(id), []);
  const onDragEnd = useCallback(() => setDraggingFolder(null), []);

  // Heights follow from the rows alone; new rows give new key and size functions, so positions are worked out again.
  const getItemKey = useCallback((index: number) => rows[index]?.key ?? index, [rows]);
  const estimateSize = useCallback((index: number) => (rows[index]?.kind === 'room' ? FOLDER_ROOM_ROW_HEIGHT : FOLDER_ROW_HEIGHT), [rows]);
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scrollRef.current,
    estimateSize,
    getItemKey,
    overscan: 4,
  });

  const keyIndex = activeKey ? rows.findIndex((row) => row.key === activeKey) : -1;
  const activeIndex = keyIndex >= 0 ? keyIndex : 0;

  useEffect(() => {
    const key = focusKey.current;
    if (!key) return;
    const el = scrollRef.current?.querySelector<HTMLElement>(`[data-row-key="${CSS.escape(key)}"]`);
    if (el) {
      focusKey.current = null;
      el.focus({ preventScroll: true });
    }
  });

  const onListKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    let next: number | null = null;
    if (event.key === 'ArrowDown') next = Math.min(rows.length - 1, activeIndex + 1);
    else if (event.key === 'ArrowUp') next = Math.max(0, activeIndex - 1);
    else if (event.key === 'Home') next = 0;
    else if (event.key === 'End') next = rows.length - 1;
    if (next === null || next < 0) return;
    event.preventDefault();
    setActiveKey(rows[next].key);
    focusKey.current = rows[next].key;
    virtualizer.scrollToIndex(next, { align: 'auto' });
  };

  const openPanel = (type: 'create-folder' | 'edit-folder', props: Record<string, unknown>) => navigationStore.getState().openInlinePanel(type, props);
  const canCreate = isLoaded && !newerVersion && rootCount < MAX_ROOT_FOLDERS;

  let body;
  if (!isLoaded) {
    body = loadError ? (
      <div className="vy-list-notice" role="status">
        <span className="vy-list-notice__text">{t('folders.retrying', { reason: loadError })}</span>
        <LinkButton onClick={() => foldersSync.reload()}>{t('common.retry')}</LinkButton>
      </div>
    ) : (
      <p className="vy-folders__empty-hint" role="status">
        {t('folders.loading')}
      </p>
    );
  } else if (rows.length === 0) {
    body = (
      <div className="vy-list-empty" role="status">
        <span className="vy-list-empty__title">{searchText.trim() !== '' ? t('folders.no_results') : t('folders.no_folders')}</span>
        {searchText.trim() === '' && <span className="vy-list-empty__hint">{t('folders.no_folders_hint')}</span>}
      </div>
    );
  } else {
    body = (
      <div ref={scrollRef} className="vy-room-list vy-folders__list" role="group" aria-label={t('folders.tree')} onKeyDown={onListKeyDown}>
        <div className="vy-room-list__inner" style={{ height: virtualizer.getTotalSize() }}>
          {virtualizer.getVirtualItems().map((item) => {
            const row = rows[item.index];
            if (!row) return null;
            const active = item.index === activeIndex;
            return (
              <div
                key={row.key}
                className="vy-room-list__slot"
                style={{ transform: `translateY(${item.start}px)` }}
                onFocus={() => row.key !== activeKey && setActiveKey(row.key)}
              >
                <ErrorBoundary area="folder-row" reportKey={row.key} fallback={null}>
                  {row.kind === 'folder' ? (
                    <FolderRow
                      client={client}
                      row={row}
                      selected={row.folder.id === selectedFolderId}
                      active={active}
                      onMenu={openFolderMenu}
                      onFolderDragStart={onFolderDragStart}
                      onDragEnd={onDragEnd}
                    />
                  ) : (
                    <FolderRoomRow
                      client={client}
                      roomId={row.roomId}
                      folderId={row.folderId}
                      indent={roomRowIndent(row.level - 1)}
                      selected={row.roomId === selectedRoomId}
                      active={active}
                      onSelect={onSelectRoom}
                      onContextMenu={openRoomMenu}
                    />
                  )}
                </ErrorBoundary>
              </div>
            );
          })}
        </div>
      </div>
    );
  }

  return (
    <div className="vy-sidebar vy-folders" data-testid="folders-sidebar">
      <SidebarHeader title={t('folders.title')} subtitle={t('folders.subtitle')} />
      <SearchBox value={searchText} onChange={(text) => folderTreeState.setState({ searchText: text })} label={t('folders.search')} />
      {newerVersion && <Notice tone="warning" className="vy-folders__notice">{t('folders.newer_version')}</Notice>}
      {error && isLoaded && (
        <p className="vy-folders__error" role="alert">
          {error}
        </p>
      )}
      {draggingFolder && (
        <div
          className="vy-folders__top-drop"
          onDragOver={(event) => {
            if (!event.dataTransfer.types.includes(FOLDER_DRAG_TYPE)) return;
            event.preventDefault();
            event.dataTransfer.dropEffect = 'move';
          }}
          onDrop={(event) => {
            event.preventDefault();
            const id = event.dataTransfer.getData(FOLDER_DRAG_TYPE);
            setDraggingFolder(null);
            if (id && foldersStore.getState().moveFolder(id, null)) saveSoon();
          }}
        >
          {t('folders.drop_top_level')}
        </div>
      )}
      {body}
      <div className="vy-sidebar__bottom">
        <Button
          variant="primary"
          before={<Icon icon={FolderPlus} size={18} />}
          disabled={!canCreate}
          onClick={() => openPanel('create-folder', { parentId: null })}
        >
          {isLoaded && rootCount >= MAX_ROOT_FOLDERS ? t('folders.max_folders_button', { max: MAX_ROOT_FOLDERS }) : t('folders.create')}
        </Button>
      </div>
      <RoomContextMenu client={client} target={roomMenu} onClose={closeRoomMenu} onLeft={onRoomLeft} />
      <FolderContextMenu
        target={folderMenu}
        onClose={closeFolderMenu}
        onRename={(id) => openPanel('edit-folder', { folderId: id, mode: 'rename' })}
        onStyle={(id) => openPanel('edit-folder', { folderId: id, mode: 'style' })}
        onCreateSubfolder={(id) =>
          openPanel('create-folder', {
            parentId: id,
            onCreated: () => toggleExpanded(id, true),
          })
        }
      />
    </div>
  );
}
