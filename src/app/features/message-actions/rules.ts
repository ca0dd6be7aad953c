// Rules of the message context menu: which actions it offers, its estimated
// size and where it goes, who may delete a message, and what "Copy Text"
// copies.
import type { MatrixEvent } from 'matrix-js-sdk';
import { getBubbleContent, getPollView, isConfirmedEventId, resolveText, type Translate } from '../../entities/message';
import { userPowerLevel, type RoomPowerFacts } from './powerLevels';

export const CONTEXT_MENU_WIDTH = 220;
/** Distance the menu keeps from every window edge. */
export const CONTEXT_MENU_MARGIN = 8;
/** The emotion bar above the items. */
const EMOTION_BAR_HEIGHT = 52;
const ITEM_HEIGHT = 40;
const MENU_PADDING = 8;
/** Reply, copy and forward are always there. */
const ALWAYS_OFFERED = 3;
/** `redact` when the power levels leave it out. */
export const DEFAULT_REDACT_LEVEL = 50;

/** The actions offered besides reply, copy and forward. */
export interface OfferedActions {
  replyInThread: boolean;
  pin: boolean;
  edit: boolean;
  delete: boolean;
}

export function contextMenuItemCount(offered: OfferedActions): number {
  return ALWAYS_OFFERED + [offered.replyInThread, offered.pin, offered.edit, offered.delete].filter(Boolean).length;
}

export function estimateContextMenuHeight(itemCount: number): number {
  return EMOTION_BAR_HEIGHT + ITEM_HEIGHT * itemCount + MENU_PADDING;
}

/**
 * The menu's top-left corner for a pointer at `point`: moved left and up
 * until it keeps the margin from the right and bottom edges, then right and
 * down until it keeps it from the left and top ones (a window smaller than
 * the menu keeps the top-left margin).
 */
export function placeContextMenu(
  point: { x: number; y: number },
  size: { width: number; height: number },
  viewport: { width: number; height: number },
): { x: number; y: number } {
  let x = point.x;
  let y = point.y;
  if (x + size.width > viewport.width - CONTEXT_MENU_MARGIN) x = viewport.width - CONTEXT_MENU_MARGIN - size.width;
  if (y + size.height > viewport.height - CONTEXT_MENU_MARGIN) y = viewport.height - CONTEXT_MENU_MARGIN - size.height;
  return { x: Math.max(CONTEXT_MENU_MARGIN, x), y: Math.max(CONTEXT_MENU_MARGIN, y) };
}

/**
 * `canRedactMessage`: always for the user's own message; otherwise the room
 * must have power levels and the user's level must reach `redact` (50 when
 * unset).
 */
export function canRedactMessage(isOwn: boolean, facts: RoomPowerFacts, userId: string): boolean {
  if (isOwn) return true;
  if (!facts.powerLevels) return false;
  return userPowerLevel(facts.powerLevels, userId, facts.creators) >= (facts.powerLevels.redact ?? DEFAULT_REDACT_LEVEL);
}

/** "Reply in thread" needs a confirmed event to hang the thread on. */
export function canReplyInThread(event: MatrixEvent): boolean {
  return isConfirmedEventId(event.getId()) && !event.isRedacted();
}

/** The thread "Reply in thread" opens: the event's own root when it is a thread reply, else the event itself. */
export function threadRootFor(event: MatrixEvent): string | undefined {
  if (event.threadRootId && event.threadRootId !== event.getId()) return event.threadRootId;
  const relation = event.getWireContent()['m.relates_to'] as { rel_type?: unknown; event_id?: unknown } | undefined;
  if (relation?.rel_type === 'm.thread' && typeof relation.event_id === 'string') return relation.event_id;
  return event.getId() ?? undefined;
}

/**
 * What "Copy Text" copies: the text the bubble shows, i.e. the accepted
 * edit's text rather than the original, without a reply's quoted fallback;
 * a poll copies its question and answers, one per line. Nothing for a
 * message that could not be decrypted.
 */
export function getCopyText(event: MatrixEvent, editedContent: Readonly<Record<string, unknown>> | undefined, t: Translate): string {
  const bubble = getBubbleContent(event, editedContent);
  if (bubble.isDecryptionFailure) return '';
  if (bubble.isPoll) {
    const poll = getPollView(bubble.content, undefined, '');
    return [resolveText(poll.question, t), ...poll.answers.map((a) => a.text)].join('\n');
  }
  return bubble.body;
}
