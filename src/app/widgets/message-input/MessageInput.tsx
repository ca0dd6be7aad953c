// The composer row: security indicators, the growing text field, the send
// button and the buttons for emotions, polls and attachments. The buttons
// of features that are not part of this chat (voice, polls, attachments,
// the recovery key, device status) appear when their handlers are given.
// Given the client and room, the composer also records voice messages (the
// send button turns into the record button while the field is empty, and a
// strip replaces the field while recording), shows the upload's progress on
// the attach button and opens the emoji and sticker board.
import { forwardRef, useLayoutEffect, useRef, useState, type ClipboardEvent, type KeyboardEvent, type ReactNode } from 'react';
import { KeyRound, Lock, LockOpen, SendHorizontal, ChartColumn, ThumbsUp } from 'lucide-react';
import type { MatrixClient, Room } from 'matrix-js-sdk';
import { getComposerKeyAction, insertAtSelection, SEND_BLOCK_TEXT_KEYS, type MessageSendBlockReason } from '../../features/messaging';
import { RecordingStrip, VoiceErrorNotice, VoiceRecordButton, useVoiceMessage } from '../../features/voice-message';
import { useTranslation } from '../../shared/i18n';
import { IconButton, cx } from '../../shared/ui';
import { useAutoGrow } from './useAutoGrow';
import { AttachControl, BoardControl, UploadErrorNotice } from './ComposerMedia';
import { EnableEncryptionDialog } from './ComposerParts';

export interface MessageInputProps {
  text: string;
  onTextChange: (text: string) => void;
  onSend: () => void;
  isSending: boolean;
  blockReason: MessageSendBlockReason | null;
  sendOnEnter: boolean;
  isEncrypted: boolean;
  onEnableEncryption: () => Promise<void>;
  narrow: boolean;
  emotionOpen: boolean;
  onToggleEmotion: () => void;
  /** The recovery-key form, in encrypted rooms. */
  onToggleRecoveryKey?: () => void;
  /** Drawn in the danger tone: undecryptable messages and no backup key here. */
  recoveryKeyUrgent?: boolean;
  onTogglePoll?: () => void;
  onAttach?: () => void;
  /** Pasted images; without it pasting works as usual. */
  onPasteFiles?: (files: File[]) => void;
  /** Device status of a direct chat. */
  securitySlot?: ReactNode;
  /** Voice recording, when the chat offers it: shown instead of a disabled send button when the field is empty. */
  voiceButton?: ReactNode;
  /** An error of the last voice recording. */
  statusSlot?: ReactNode;
  /** The chat's client and room: voice messages, upload progress and the emoji board. */
  client?: MatrixClient;
  room?: Room;
}

/** Image files of a paste, or none. */
export function pastedImages(items: DataTransferItemList | undefined | null): File[] {
  const files: File[] = [];
  for (const item of Array.from(items ?? [])) {
    if (item.kind !== 'file' || !item.type.startsWith('image/')) continue;
    const file = item.getAsFile();
    if (file) files.push(file);
  }
  return files;
}

export const MessageInput = forwardRef<HTMLTextAreaElement, MessageInputProps>(function MessageInput(props, ref) {
  const { text, onTextChange, onSend, isSending, blockReason, sendOnEnter, isEncrypted, narrow } = props;
  const { t } = useTranslation();
  const [field, setField] = useState<HTMLTextAreaElement | null>(null);
  const [confirmEncryption, setConfirmEncryption] = useState(false);
  useAutoGrow(field, text);
  const blocked = blockReason !== null;
  const hasText = text.trim() !== '';
  const { client, room } = props;
  const voice = useVoiceMessage(client, room);
  const pendingCaret = useRef<number | null>(null);

  // An emoji chosen on the board goes in at the caret, which then sits behind it.
  const insertEmoji = (unicode: string) => {
    const next = insertAtSelection(text, unicode, field?.selectionStart, field?.selectionEnd);
    pendingCaret.current = next.caret;
    onTextChange(next.text);
  };
  useLayoutEffect(() => {
    const caret = pendingCaret.current;
    if (caret === null || !field) return;
    pendingCaret.current = null;
    // After the board has handed focus back.
    requestAnimationFrame(() => {
      field.focus();
      field.setSelectionRange(caret, caret);
    });
  });

  const setRefs = (el: HTMLTextAreaElement | null) => {
    setField(el);
    if (typeof ref === 'function') ref(el);
    else if (ref) ref.current = el;
  };

  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    const action = getComposerKeyAction(
      { key: e.key, shiftKey: e.shiftKey, isComposing: e.nativeEvent.isComposing, keyCode: e.keyCode },
      { sendOnEnter, sendBlocked: blocked },
    );
    if (action !== 'send') return;
    e.preventDefault();
    onSend();
  };

  const onPaste = (e: ClipboardEvent<HTMLTextAreaElement>) => {
    if (!props.onPasteFiles || blocked) return;
    const files = pastedImages(e.clipboardData?.items);
    if (files.length === 0) return;
    e.preventDefault();
    props.onPasteFiles(files);
  };

  return (
    <div className="vy-composer" data-testid="composer">
      {blockReason && (
        <div className="vy-composer__status" role="status" data-testid="send-blocked">
          {t(SEND_BLOCK_TEXT_KEYS[blockReason])}
        </div>
      )}
      {props.statusSlot}
      <VoiceErrorNotice error={voice.error} />
      <UploadErrorNotice roomId={room?.roomId} />
      <div className="vy-composer__row">
        <div className="vy-composer__security">
          <IconButton
            icon={isEncrypted ? Lock : LockOpen}
            label={isEncrypted ? t('chat.encrypted') : t('chat.not_encrypted')}
            className={cx('vy-composer__lock', isEncrypted && 'vy-composer__lock--on')}
            aria-disabled={isEncrypted || undefined}
            onClick={() => !isEncrypted && setConfirmEncryption(true)}
          />
          {props.securitySlot}
          {props.onToggleRecoveryKey && (
            <IconButton
              icon={KeyRound}
              label={t('chat.recovery_key')}
              disabled={!isEncrypted}
              className={cx(props.recoveryKeyUrgent && 'vy-composer__key--urgent')}
              onClick={props.onToggleRecoveryKey}
            />
          )}
        </div>
        {voice.isRecording ? (
          <div className="vy-composer__field vy-composer__field--recording">
            <RecordingStrip elapsed={voice.elapsed} />
          </div>
        ) : (
        <div className="vy-composer__field">
          <textarea
            ref={setRefs}
            className="vy-composer__textarea"
            value={text}
            rows={1}
            placeholder={t('chat.type_message')}
            aria-label={t('chat.type_message')}
            onChange={(e) => onTextChange(e.target.value)}
            onKeyDown={onKeyDown}
            onPaste={onPaste}
          />
        </div>
        )}
        {!hasText && client && room ? (
          <VoiceRecordButton isRecording={voice.isRecording} isStarting={voice.isStarting} disabled={isSending || blocked} onToggle={voice.toggleRecording} />
        ) : !hasText && props.voiceButton ? (
          props.voiceButton
        ) : (
          <IconButton
            icon={SendHorizontal}
            variant={hasText && !blocked ? 'primary' : 'ghost'}
            label={t('chat.send')}
            className="vy-composer__send"
            disabled={isSending || blocked || !hasText}
            onClick={onSend}
          />
        )}
        {!narrow && (
          <IconButton icon={ThumbsUp} label={t('chat.emotions')} aria-pressed={props.emotionOpen} onClick={props.onToggleEmotion} className="vy-composer__emotion" />
        )}
        {!narrow && props.onTogglePoll && <IconButton icon={ChartColumn} label={t('chat.create_poll')} disabled={blocked} onClick={props.onTogglePoll} />}
        {client && room && <BoardControl client={client} room={room} disabled={blocked} onInsertEmoji={insertEmoji} />}
        {props.onAttach && <AttachControl roomId={room?.roomId} disabled={blocked} onAttach={props.onAttach} />}
      </div>
      <EnableEncryptionDialog open={confirmEncryption} onClose={() => setConfirmEncryption(false)} onConfirm={props.onEnableEncryption} />
    </div>
  );
});
