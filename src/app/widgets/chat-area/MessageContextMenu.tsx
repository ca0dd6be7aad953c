// The menu of one message, opened at the pointer: the eight emotions as
// quick reactions, then the message's actions. Actions that other parts of
// the chat add (threads, pins, forwarding, deleting) come in `extraItems`.
import { useRef, type ReactNode } from 'react';
import { Copy, Pencil, Reply } from 'lucide-react';
import { VEYRA_EMOTIONS, type VeyraEmotion } from '../../entities/message';
import { useTranslation } from '../../shared/i18n';
import { Menu, MenuItem, Portal } from '../../shared/ui';
import { EmotionIcon } from '../message-bubble';

export interface MessageContextMenuState {
  eventId: string;
  x: number;
  y: number;
  /** The event's own body (no edit, no reply fallback removed). */
  text: string;
  isOwn: boolean;
}

export interface MessageContextMenuProps {
  state: MessageContextMenuState | null;
  onClose: () => void;
  onReact: (emotion: VeyraEmotion) => void;
  onReply: () => void;
  onCopy: () => void;
  onEdit: () => void;
  extraItems?: ReactNode;
}

export function MessageContextMenu({ state, onClose, onReact, onReply, onCopy, onEdit, extraItems }: MessageContextMenuProps) {
  const { t } = useTranslation();
  const anchor = useRef<HTMLSpanElement>(null);
  if (!state) return null;
  const run = (action: () => void) => () => {
    onClose();
    action();
  };
  return (
    <>
      <Portal>
        <span ref={anchor} aria-hidden style={{ position: 'fixed', left: state.x, top: state.y, width: 0, height: 0 }} />
      </Portal>
      <Menu open onClose={onClose} anchorRef={anchor} label={t('message.actions')} className="vy-message-menu">
        <div className="vy-message-menu__emotions" role="group" aria-label={t('chat.emotions')}>
          {VEYRA_EMOTIONS.map((emotion) => (
            <button
              key={emotion.id}
              type="button"
              role="menuitem"
              tabIndex={-1}
              className="vy-message-menu__emotion"
              title={t(emotion.labelKey)}
              aria-label={t(emotion.labelKey)}
              onClick={run(() => onReact(emotion))}
            >
              <EmotionIcon emotion={emotion} size={20} decorative />
            </button>
          ))}
        </div>
        <MenuItem icon={Reply} onSelect={run(onReply)}>
          {t('message.reply')}
        </MenuItem>
        <MenuItem icon={Copy} onSelect={run(onCopy)}>
          {t('message.copy_text')}
        </MenuItem>
        {state.isOwn && (
          <MenuItem icon={Pencil} onSelect={run(onEdit)}>
            {t('message.edit')}
          </MenuItem>
        )}
        {extraItems}
      </Menu>
    </>
  );
}
