import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { Check, ChevronLeft, ChevronRight, FolderPlus } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Icon, cx } from '../../shared/ui';
import './Folders.css';
import { folderIndexOf, foldersStore, foldersSync, useFolders } from './store';
import type { Folder } from './rules';

export const SUBMENU_CLOSE_DELAY_MS = 150;
export const ROOM_MENU_WIDTH = 220;
export const FOLDER_SUBMENU_WIDTH = 200;
/** The room menu forces a save this long after a chat was added to or removed from a folder. */
export const FOLDER_SAVE_AFTER_MENU_MS = 100;

/** The submenu opens to the left when it would not fit on the right of a menu opened at `x`. */
export function folderSubmenuOpensLeft(x: number, windowWidth: number): boolean {
  return x + ROOM_MENU_WIDTH + FOLDER_SUBMENU_WIDTH > windowWidth;
}

/** Every folder in tree order with its level, for the submenu. */
export function foldersInTreeOrder(folders: readonly Folder[]): { folder: Folder; level: number }[] {
  const index = folderIndexOf(folders);
  const out: { folder: Folder; level: number }[] = [];
  const seen = new Set<string>();
  const walk = (parentId: string | null, level: number) => {
    for (const folder of index.childrenOf(parentId)) {
      if (seen.has(folder.id)) continue;
      seen.add(folder.id);
      out.push({ folder, level });
      walk(folder.id, level + 1);
    }
  };
  walk(null, 1);
  return out;
}

export interface FolderSubmenuProps {
  roomId: string;
  /** The pointer's x position when the room menu opened. */
  menuX: number;
  /** Closes the whole room menu. */
  onDone: () => void;
}

/** "Add to Folder" and its submenu: each folder with a tick where the chat is; choosing one adds or removes it. */
export function FolderSubmenu({ roomId, menuX, onDone }: FolderSubmenuProps) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const closeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const entry = useRef<HTMLButtonElement>(null);
  const sub = useRef<HTMLDivElement>(null);
  const folders = useFolders((s) => s.folders);
  const available = useFolders((s) => s.isLoaded && !s.newerVersion);
  const left = folderSubmenuOpensLeft(menuX, window.innerWidth);

  const cancelClose = () => {
    if (closeTimer.current) clearTimeout(closeTimer.current);
    closeTimer.current = null;
  };
  useEffect(() => cancelClose, []);

  const openAndFocus = () => {
    cancelClose();
    setOpen(true);
    requestAnimationFrame(() => sub.current?.querySelector<HTMLElement>('[role="menuitemcheckbox"]:not([aria-disabled="true"])')?.focus());
  };

  const toggle = (folder: Folder) => {
    const state = foldersStore.getState();
    const changed = folder.roomIds.includes(roomId) ? state.removeRoomFromFolder(folder.id, roomId) : state.addRoomToFolder(folder.id, roomId);
    if (changed) setTimeout(() => void foldersSync.forceSave(), FOLDER_SAVE_AFTER_MENU_MS);
    onDone();
  };

  const onSubKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const list = [...event.currentTarget.querySelectorAll<HTMLElement>('[role="menuitemcheckbox"]:not([aria-disabled="true"])')];
    const at = list.indexOf(document.activeElement as HTMLElement);
    const back = left ? 'ArrowRight' : 'ArrowLeft';
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      event.stopPropagation();
      const next = event.key === 'ArrowDown' ? at + 1 : at <= 0 ? list.length - 1 : at - 1;
      list[(next + list.length) % list.length]?.focus();
    } else if (event.key === back) {
      event.preventDefault();
      event.stopPropagation();
      setOpen(false);
      entry.current?.focus();
    } else if (event.key !== 'Escape' && event.key !== 'Tab') {
      event.stopPropagation();
    }
  };

  const tree = open ? foldersInTreeOrder(folders) : [];
  return (
    <div
      className="vy-folder-submenu__anchor"
      onPointerEnter={() => {
        cancelClose();
        setOpen(true);
      }}
      onPointerLeave={() => {
        cancelClose();
        closeTimer.current = setTimeout(() => setOpen(false), SUBMENU_CLOSE_DELAY_MS);
      }}
    >
      <button
        ref={entry}
        type="button"
        role="menuitem"
        tabIndex={-1}
        aria-haspopup="menu"
        aria-expanded={open}
        className="vy-menu__item"
        onClick={openAndFocus}
        onKeyDown={(event) => {
          if (event.key === (left ? 'ArrowLeft' : 'ArrowRight') || event.key === 'Enter' || event.key === ' ') {
            event.preventDefault();
            event.stopPropagation();
            openAndFocus();
          }
        }}
      >
        <Icon icon={FolderPlus} size={18} className="vy-menu__icon" />
        <span className="vy-menu__text">
          <span className="vy-menu__label">{t('folders.add_to_folder')}</span>
        </span>
        <Icon icon={left ? ChevronLeft : ChevronRight} size={16} className="vy-menu__icon vy-folder-submenu__chevron" />
      </button>
      {open && (
        <div
          ref={sub}
          role="menu"
          aria-label={t('folders.add_to_folder')}
          className={cx('vy-menu', 'vy-folder-submenu', left && 'vy-folder-submenu--left')}
          onKeyDown={onSubKeyDown}
        >
          {tree.length === 0 && (
            <div role="menuitemcheckbox" aria-checked={false} aria-disabled="true" tabIndex={-1} className="vy-menu__item">
              <span className="vy-menu__label">{t('folders.no_folders_menu')}</span>
            </div>
          )}
          {tree.map(({ folder, level }) => {
            const checked = folder.roomIds.includes(roomId);
            return (
              <button
                key={folder.id}
                type="button"
                role="menuitemcheckbox"
                aria-checked={checked}
                aria-disabled={!available || undefined}
                tabIndex={-1}
                className="vy-menu__item"
                style={{ paddingInlineStart: 12 + 12 * (level - 1) }}
                onClick={() => available && toggle(folder)}
              >
                <span className="vy-menu__text">
                  <span className="vy-menu__label">{folder.name}</span>
                </span>
                {checked && <Icon icon={Check} size={16} className="vy-menu__icon" />}
              </button>
            );
          })}
        </div>
      )}
    </div>
  );
}
