export { classifyRoom, compareByActivity, lastActiveOf, type ActivityKey, type RoomListKind } from './classification';
export { RoomIdLists, roomIdLists, useRoomIdLists, type RoomIdListsSnapshot } from './roomIdLists';
export { RoomListModel, roomListModel, useRoomListSnapshot, type RoomListSnapshot } from './roomListModel';
export { bindRoomStores, useBindRoomStores } from './bindRoomStores';
export { bindTimelineTrimming, findTrimPoint, trimRoom, reportReadingPosition, isReadingLatest, IDLE_ROOM_LIMITS, OPEN_ROOM_LIMITS, type TrimLimits, type TrimPoint } from './timelineTrim';
