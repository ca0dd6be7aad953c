export { ChatArea, type ChatAreaProps } from './ChatArea';
export { registerChatAreaSlots, getChatAreaSlots, type ChatAreaSlots, type RoomSlotProps, type ClosableSlotProps } from './slots';
export { toggleInlineForm, decryptionBannerKind, UTD_NOTE_DISMISSED_PREFIX, type ChatInlineForm, type InlineFormState } from './chatAreaRules';
export type { TimelineHandle } from './Timeline';
