export * from './rules';
export { ChatList, type ChatListProps } from './ChatList';
export { NO_PINS, useChatListPins, type ChatListPins } from './pins';
export { inviteItems, roomItems, useChatListItems, type ChatListItem, type ChatListKind } from './useChatListItems';
export { roomRowView, inviteRowView, type RoomRowView, type InviteRowView } from './rowView';
export { RoomContextMenu, type RoomMenuTarget } from './RoomContextMenu';
export { FolderRoomRow, FOLDER_ROOM_DRAG_TYPE, FOLDER_ROOM_AVATAR_SIZE, type FolderRoomRowProps } from './FolderRoomRow';
export { usePushRules, useRoomMuted } from './usePushRules';
