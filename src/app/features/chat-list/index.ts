export * from './rules';
export { ChatList, type ChatListProps } from './ChatList';
export { NO_PINS, useChatListPins, type ChatListPins } from './pins';
export { inviteItems, roomItems, useChatListItems, type ChatListItem, type ChatListKind } from './useChatListItems';
export { roomRowView, inviteRowView, type RoomRowView, type InviteRowView } from './rowView';
export { RoomContextMenu, type RoomMenuTarget } from './RoomContextMenu';
export { usePushRules, useRoomMuted } from './usePushRules';
