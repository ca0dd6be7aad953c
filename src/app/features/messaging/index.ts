// Messaging: the room message model, sending, editing, typing notices and the
// key-backup restore, over the rules in ./rules.
export * from './rules';
export { RoomMessagesModel, type RoomMessagesDeps, type RoomMessagesState } from './roomMessages';
export { useRoomMessages, useAutoBackupRestore, useBackupKeyOnDevice, type RoomMessages, type BackupRestoreState } from './useRoomMessages';
export { useSendMessage, useEditMessage, useSendBlockReason, type SendModel, type EditModel } from './useSendMessage';
export { useTypingStatusUpdater, useTypingIndicator, listTypingNames, typingMemberName, SOMEONE } from './typing';
export { composerDrafts, composerBusy, useComposerDraft, useComposerBusy } from './composerStore';
export { restoreSessionBackupAndDecrypt, decryptAllRoomsEvents, decryptAllTimelineEvent } from '../../system/crypto';
export { RetrySend } from './RetrySend';
