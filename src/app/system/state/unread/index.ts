export { UnreadStore, unreadStore, useRoomUnread } from './unreadStore';
export {
  buildUnreadList,
  getUnreadInfo,
  hasUnreadByReadPosition,
  isNotifyingEvent,
  unreadCountsEqual,
  type UnreadCounts,
  type UnreadInfo,
} from './unreadInfo';
export { bindUnreadModel, isUnreadResetTransition, markRoomSeen, pushRulesOf, type UnreadModelOptions } from './unreadModel';
export {
  RoomNotificationType,
  findOverrideMuteRule,
  findRoomRule,
  getRoomNotificationType,
  isNoNotifyActions,
  isRoomMuted,
  planArchiveMute,
  planMuteToggle,
  roomMuteRule,
  MUTE_ACTION,
  type PushRuleChange,
  type PushRuleLike,
  type PushRulesLike,
} from './notificationType';
export { rowBadgeCounts, serverTotalOf, sumUnreadTotals } from './badges';
export { RailBadges, railBadges, useRailBadges, type RailBadgeTotals } from './railBadges';
export { hasServerId, markAsReadTarget, markRoomAsRead } from './markAsRead';
export { useRoomBadge, useRoomServerCounts } from './useRoomBadge';
export { applyPushRuleChanges } from './applyPushRuleChanges';
