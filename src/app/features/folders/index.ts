export * from './rules';
export {
  FOLDERS_INITIAL,
  FOLDERS_SAVE_DEBOUNCE_MS,
  createFoldersStore,
  folderIndexOf,
  foldersRecordSource,
  foldersStore,
  foldersSync,
  useFolders,
  type FoldersState,
  type FoldersStore,
  type FoldersStoreApi,
} from './store';
export { FolderAvatar, folderIconComponent, FOLDER_ICON_COMPONENTS } from './FolderAvatar';
export { FolderSubmenu, folderSubmenuOpensLeft, foldersInTreeOrder, FOLDER_SAVE_AFTER_MENU_MS } from './FolderSubmenu';
export { FolderContextMenu, folderMenuPosition, type FolderMenuTarget } from './FolderContextMenu';
export { CreateFolderPanel, type CreateFolderPanelProps } from './CreateFolderPanel';
export { EditFolderPanel, type EditFolderMode, type EditFolderPanelProps } from './EditFolderPanel';
