// The composer's media controls: the attach button with the batch's
// progress (a cancel button while it runs), the last upload failure, and the
// button that opens the emoji and sticker board above the composer.
import { useRef, useState } from 'react';
import { Paperclip, Smile, X } from 'lucide-react';
import type { MatrixClient, Room } from 'matrix-js-sdk';
import { EmojiBoard, sendCustomEmoji, sendSticker, useImagePackRooms } from '../../features/emoji-board';
import { cancelChatUpload, dismissChatUploadError, useRoomUpload } from '../../features/upload';
import { useTranslation } from '../../shared/i18n';
import { Icon, IconButton, Notice, cx } from '../../shared/ui';

const RING_RADIUS = 15;
const RING_LENGTH = 2 * Math.PI * RING_RADIUS;

export interface AttachControlProps {
  roomId: string | undefined;
  disabled: boolean;
  onAttach: () => void;
}

/** The attach button; while a batch uploads, its progress ring, which cancels the batch when clicked. */
export function AttachControl({ roomId, disabled, onAttach }: AttachControlProps) {
  const { t } = useTranslation();
  const upload = useRoomUpload(roomId);
  if (upload.state !== 'uploading' || !roomId) {
    return <IconButton icon={Paperclip} label={t('chat.attach_file')} disabled={disabled} onClick={onAttach} />;
  }
  const label = t('media.upload_cancel', { progress: upload.progress });
  return (
    <button
      type="button"
      className="vy-button vy-icon-button vy-button--ghost vy-button--md vy-upload-ring"
      aria-label={label}
      title={label}
      onClick={() => cancelChatUpload(roomId)}
      data-testid="upload-progress"
      data-progress={upload.progress}
    >
      <svg viewBox="0 0 36 36" width="32" height="32" aria-hidden className="vy-upload-ring__svg">
        <circle cx="18" cy="18" r={RING_RADIUS} className="vy-upload-ring__track" />
        <circle
          cx="18"
          cy="18"
          r={RING_RADIUS}
          className="vy-upload-ring__bar"
          strokeDasharray={RING_LENGTH}
          strokeDashoffset={RING_LENGTH * (1 - upload.progress / 100)}
        />
      </svg>
      <Icon icon={X} size={14} className="vy-upload-ring__icon" />
    </button>
  );
}

/** The reason the last batch of the room failed, next to the composer, until dismissed or the next upload. */
export function UploadErrorNotice({ roomId }: { roomId: string | undefined }) {
  const { t } = useTranslation();
  const upload = useRoomUpload(roomId);
  if (upload.state !== 'error' || !roomId) return null;
  return (
    <Notice
      tone="danger"
      className="vy-composer__notice"
      actions={
        <button type="button" className="vy-composer__notice-dismiss" onClick={() => dismissChatUploadError(roomId)}>
          {t('media.upload_dismiss')}
        </button>
      }
    >
      {t('media.upload_failed', { reason: upload.error ?? t('media.upload_failed_generic') })}
    </Notice>
  );
}

export interface BoardControlProps {
  client: MatrixClient;
  room: Room;
  disabled: boolean;
  /** A Unicode emoji goes into the text at the caret. */
  onInsertEmoji: (unicode: string) => void;
}

/** The board button and, while open, the board above the composer. Stickers and custom emoji are sent at once. */
export function BoardControl({ client, room, disabled, onInsertEmoji }: BoardControlProps) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const [failed, setFailed] = useState(false);
  const button = useRef<HTMLSpanElement>(null);
  const rooms = useImagePackRooms(client, open ? room.roomId : undefined);
  const insideRefs = useRef([button]).current;
  const report = (work: Promise<unknown>) =>
    work.then(
      () => setFailed(false),
      (err) => {
        console.warn('[Composer] Failed to send sticker or emoji:', err);
        setFailed(true);
      },
    );
  return (
    <span className="vy-composer__board" ref={button}>
      <IconButton
        icon={Smile}
        label={t('emotions.board_open')}
        aria-pressed={open}
        aria-haspopup="dialog"
        disabled={disabled}
        className={cx('vy-composer__emotion')}
        onClick={() => {
          setFailed(false);
          setOpen((o) => !o);
        }}
      />
      {failed && (
        <span className="vy-composer__board-error" role="alert">
          {t('emotions.board_send_failed')}
        </span>
      )}
      {open && (
        <div className="vy-composer__board-popover">
          <EmojiBoard
            client={client}
            rooms={rooms}
            insideRefs={insideRefs}
            onClose={() => setOpen(false)}
            onEmojiSelect={(unicode) => onInsertEmoji(unicode)}
            onCustomEmojiSelect={(mxc, shortcode, label) => void report(sendCustomEmoji(client, room.roomId, mxc, shortcode, label))}
            onStickerSelect={(mxc, shortcode, label, info) => void report(sendSticker(client, room.roomId, { url: mxc, shortcode, body: label, usage: ['sticker'], info }))}
          />
        </div>
      )}
    </span>
  );
}
