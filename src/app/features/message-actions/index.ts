// What can be done to a message: the context menu's rules and actions, the
// permission to delete, the reaction viewer, and the power-level reading
// that pins share.
export {
  CONTEXT_MENU_WIDTH,
  CONTEXT_MENU_MARGIN,
  DEFAULT_REDACT_LEVEL,
  canRedactMessage,
  canReplyInThread,
  contextMenuItemCount,
  estimateContextMenuHeight,
  getCopyText,
  placeContextMenu,
  threadRootFor,
  type OfferedActions,
} from './rules';
export { readPowerLevels, roomCreators, roomPowerFacts, userPowerLevel, type PowerLevelsView, type RoomPowerFacts } from './powerLevels';
export { useMessageContextMenu, type MessageContextMenuModel } from './useMessageContextMenu';
export { ReactionViewerModal, type ReactionViewerModalProps } from './ReactionViewerModal';
export { reactionTabs, initialReactionKey, type ReactionTab } from './reactionViewer';
