export { ChatSidebar, type ChatSidebarProps } from './ChatSidebar';
export { NewChatMenu, NewGroupMenu, type CreateKind, type NewChatMenuProps } from './NewChatMenu';
export { FabMenuButton, type FabMenuButtonProps } from './FabMenuButton';
export { SearchBox, SidebarHeader } from './SidebarParts';
export { FoldersSidebar, folderTreeState, useFolderViewRows, type FoldersSidebarProps } from './FoldersSidebar';
