// The menu of one message, opened at the pointer: the eight emotions as quick
// reactions, then reply, reply in thread, pin, copy, forward, edit and
// delete. It is 220 px wide and placed from its estimated height so that it
// keeps 8 px from every window edge. The forward dialog it opens outlives
// the menu.
import { useEffect, useRef, useState } from 'react';
import { Copy, Forward, MessagesSquare, Pencil, Pin, PinOff, Reply, Trash2 } from 'lucide-react';
import type { MatrixClient, MatrixEvent, Room } from 'matrix-js-sdk';
import { VEYRA_EMOTIONS, isConfirmedEventId, type EditsMap, type VeyraEmotion } from '../../entities/message';
import {
  CONTEXT_MENU_WIDTH,
  canReplyInThread,
  contextMenuItemCount,
  estimateContextMenuHeight,
  placeContextMenu,
  threadRootFor,
  useMessageContextMenu,
  type OfferedActions,
} from '../../features/message-actions';
import { ForwardMessageModal } from '../../features/forward';
import { usePinMessage } from '../../features/pins';
import { useTranslation } from '../../shared/i18n';
import { ErrorBoundary, Menu, MenuDivider, MenuItem, Portal } from '../../shared/ui';
import { EmotionIcon, copyText } from '../message-bubble';
import './MessageContextMenu.css';

export interface MessageContextMenuState {
  eventId: string;
  x: number;
  y: number;
  /** The event's own body (no edit, no reply fallback removed). */
  text: string;
  isOwn: boolean;
}

export interface MessageContextMenuProps {
  client: MatrixClient;
  room: Room;
  state: MessageContextMenuState | null;
  /** The room's accepted edits: "Copy Text" and forwarding use the text the bubble shows. */
  edits: EditsMap;
  onClose: () => void;
  onReact: (emotion: VeyraEmotion) => void;
  onReply: () => void;
  /** Opens the threads view on a thread root; absent while threads cannot be shown. */
  onReplyInThread?: (rootId: string) => void;
  onEdit: () => void;
}

/** The menu's gap below the anchor point in the toolkit's menu. */
const ANCHOR_GAP = 6;

export function MessageContextMenu({ client, room, state, edits, onClose, onReact, onReply, onReplyInThread, onEdit }: MessageContextMenuProps) {
  const { t } = useTranslation();
  const anchor = useRef<HTMLSpanElement>(null);
  const actions = useMessageContextMenu(client, room);
  const pins = usePinMessage(client, room);
  const [forwarding, setForwarding] = useState<MatrixEvent | null>(null);
  useEffect(() => setForwarding(null), [room.roomId]);

  // Escape anywhere closes the open menu.
  useEffect(() => {
    if (!state) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopPropagation();
      onClose();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [state, onClose]);

  const event = state ? room.findEventById(state.eventId) : undefined;
  const forwardDialog = forwarding && (
    <ErrorBoundary area="forward-dialog" fallback={null} resetKey={forwarding}>
      <ForwardMessageModal client={client} sourceRoom={room} event={forwarding} edits={edits} onClose={() => setForwarding(null)} />
    </ErrorBoundary>
  );
  if (!state || !event) return forwardDialog || null;

  // A message the server has not confirmed yet has no id to pin or redact.
  const confirmed = isConfirmedEventId(state.eventId);
  const offered: OfferedActions = {
    replyInThread: onReplyInThread !== undefined && canReplyInThread(event),
    pin: confirmed && pins.canPin,
    edit: state.isOwn,
    delete: confirmed && actions.canRedactMessage(state.eventId),
  };
  const height = estimateContextMenuHeight(contextMenuItemCount(offered));
  const at = placeContextMenu({ x: state.x, y: state.y }, { width: CONTEXT_MENU_WIDTH, height }, { width: window.innerWidth, height: window.innerHeight });
  const pinned = pins.isEventPinned(state.eventId);
  const eventId = state.eventId;

  const run = (action: () => void) => () => {
    onClose();
    action();
  };
  return (
    <>
      <Portal>
        <span ref={anchor} aria-hidden style={{ position: 'fixed', left: at.x, top: at.y - ANCHOR_GAP, width: 0, height: 0 }} />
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
        {offered.replyInThread && (
          <MenuItem icon={MessagesSquare} onSelect={run(() => onReplyInThread?.(threadRootFor(event) ?? eventId))}>
            {t('action.reply_in_thread')}
          </MenuItem>
        )}
        {offered.pin && (
          <MenuItem icon={pinned ? PinOff : Pin} onSelect={run(() => void pins.togglePin(eventId))}>
            {pinned ? t('action.unpin') : t('action.pin')}
          </MenuItem>
        )}
        <MenuItem
          icon={Copy}
          onSelect={run(() => {
            void copyText(actions.copyText(eventId, edits)).then((ok) => ok || console.warn('[MessageActions] Failed to copy message text'));
          })}
        >
          {t('message.copy_text')}
        </MenuItem>
        <MenuItem icon={Forward} onSelect={run(() => setForwarding(event))}>
          {t('action.forward')}
        </MenuItem>
        {offered.edit && (
          <MenuItem icon={Pencil} onSelect={run(onEdit)}>
            {t('message.edit')}
          </MenuItem>
        )}
        {offered.delete && (
          <>
            <MenuDivider />
            <MenuItem icon={Trash2} tone="danger" onSelect={run(() => void actions.delete(eventId))}>
              {t('action.delete')}
            </MenuItem>
          </>
        )}
      </Menu>
      {forwardDialog}
    </>
  );
}
