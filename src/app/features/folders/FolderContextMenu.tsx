import { useEffect, useRef, useState } from 'react';
import { FolderPlus, Palette, Pencil, Trash2 } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Button, Dialog, Menu, MenuDivider, MenuItem, Portal } from '../../shared/ui';
import { canCreateSubfolder } from './rules';
import { folderIndexOf, foldersStore, foldersSync, useFolders } from './store';

export const FOLDER_MENU_WIDTH = 200;
/** The menu's height is not known before it is drawn; this much is kept free below the pointer. */
export const FOLDER_MENU_ASSUMED_HEIGHT = 200;
const EDGE = 10;

/** Where the folder menu opens: at the pointer, moved to stay 10 px inside the window. */
export function folderMenuPosition(x: number, y: number, windowWidth: number, windowHeight: number): { x: number; y: number } {
  return {
    x: Math.max(EDGE, Math.min(x, windowWidth - FOLDER_MENU_WIDTH - EDGE)),
    y: Math.max(EDGE, Math.min(y, windowHeight - FOLDER_MENU_ASSUMED_HEIGHT - EDGE)),
  };
}

export interface FolderMenuTarget {
  folderId: string;
  x: number;
  y: number;
}

export interface FolderContextMenuProps {
  target: FolderMenuTarget | null;
  onClose: () => void;
  onRename: (folderId: string) => void;
  onStyle: (folderId: string) => void;
  onCreateSubfolder: (parentId: string) => void;
}

/** Rename, icon and colour, "Create subfolder" where the depth limit allows it, and "Delete" after a confirmation. */
export function FolderContextMenu({ target, onClose, onRename, onStyle, onCreateSubfolder }: FolderContextMenuProps) {
  const { t } = useTranslation();
  const anchor = useRef<HTMLSpanElement>(null);
  const folders = useFolders((s) => s.folders);
  const [confirming, setConfirming] = useState<{ id: string; name: string } | null>(null);
  const folder = target ? folders.find((f) => f.id === target.folderId) : undefined;

  useEffect(() => {
    if (!target) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    document.addEventListener('keydown', onKey, true);
    return () => document.removeEventListener('keydown', onKey, true);
  }, [target, onClose]);

  const position = target ? folderMenuPosition(target.x, target.y, window.innerWidth, window.innerHeight) : null;
  const run = (action: () => void) => () => {
    onClose();
    action();
  };

  return (
    <>
      {target && folder && position && (
        <>
          <Portal>
            <span ref={anchor} className="vy-point-anchor" style={{ position: 'fixed', left: position.x, top: position.y }} aria-hidden="true" />
          </Portal>
          <Menu open onClose={onClose} anchorRef={anchor} label={t('folders.folder_menu')} className="vy-folder-menu">
            <MenuItem icon={Pencil} onSelect={run(() => onRename(folder.id))}>
              {t('folders.rename')}
            </MenuItem>
            <MenuItem icon={Palette} onSelect={run(() => onStyle(folder.id))}>
              {t('folders.change_style')}
            </MenuItem>
            {canCreateSubfolder(folderIndexOf(folders), folder.id) && (
              <MenuItem icon={FolderPlus} onSelect={run(() => onCreateSubfolder(folder.id))}>
                {t('folders.create_subfolder')}
              </MenuItem>
            )}
            <MenuDivider />
            <MenuItem icon={Trash2} tone="danger" onSelect={run(() => setConfirming({ id: folder.id, name: folder.name }))}>
              {t('folders.delete')}
            </MenuItem>
          </Menu>
        </>
      )}
      <Dialog
        open={confirming !== null}
        onClose={() => setConfirming(null)}
        role="alertdialog"
        title={confirming ? t('folders.delete_confirm', { name: confirming.name }) : ''}
        description={t('folders.delete_confirm_hint')}
        actions={
          <>
            <Button variant="secondary" onClick={() => setConfirming(null)}>
              {t('common.cancel')}
            </Button>
            <Button
              variant="danger"
              onClick={() => {
                if (confirming && foldersStore.getState().deleteFolder(confirming.id)) void foldersSync.forceSave();
                setConfirming(null);
              }}
            >
              {t('folders.delete')}
            </Button>
          </>
        }
      />
    </>
  );
}
