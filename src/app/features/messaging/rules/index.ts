export {
  ENABLE_ENCRYPTION_CONTENT,
  REPLY_PREVIEW_LENGTH,
  SEND_BLOCK_TEXT_KEYS,
  buildEditContent,
  buildTextMessageContent,
  convertShortcodesToEmoji,
  decideEditSave,
  decideSendBlockReason,
  getConfirmedEventId,
  getEditCurrentText,
  getMessageSendBlockReason,
  getReplyPreview,
  getTextToSend,
  insertAtSelection,
  replyTargetFromEvent,
} from './composer';
export type {
  EditSaveDecision,
  MessageSendBlockReason,
  ReplyPreview,
  ReplyTarget,
  SendBlockFacts,
  TextMessageOptions,
} from './composer';
export { getComposerKeyAction, getEditBarKeyAction } from './keyboard';
export type { ComposerKeyAction, ComposerKeyEvent, EditBarKeyAction } from './keyboard';
export { TYPING_TIMEOUT_MS, TypingNotifier } from './typing';
export type { TypingNotifierOptions } from './typing';
export { EMPTY_DRAFT, createComposerDraftStore, getDraft, patchDraft, parseStoredDrafts, serializeDrafts, STORED_DRAFTS_KEY } from './drafts';
export type { ComposerDraft, ComposerDraftState, ComposerDraftStore, ComposerDrafts, EditDraft } from './drafts';
