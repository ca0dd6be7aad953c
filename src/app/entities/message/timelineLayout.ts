// How the rows of a snapshot are laid out: which kind of row each event is,
// which bubbles show their header, and where day dividers go.
import type { MatrixEvent } from 'matrix-js-sdk';
import {
  AUTO_DELETE_NOTICE_KEY,
  DELETE_ALL_NOTICE_KEY,
  EVENT_CALL_INVITE,
  EVENT_MESSAGE,
  EVENT_POLL_START,
  EVENT_STICKER,
  MSGTYPE_NOTICE,
  MSGTYPE_VERIFICATION_REQUEST,
  eventContent,
} from './eventView';
import { isSameLocalDay } from './time';

export type RowKind = 'hidden' | 'call' | 'system' | 'bubble';

/** Bubbles from the same sender within this span share one header. */
export const GROUPING_WINDOW_MS = 60_000;

export function getRowKind(event: MatrixEvent): RowKind {
  const type = event.getType();
  if (type === EVENT_CALL_INVITE) return 'call';
  if (type === EVENT_POLL_START || type === EVENT_STICKER) return 'bubble';
  if (type !== EVENT_MESSAGE) return 'system';
  const content = eventContent(event);
  if (content.msgtype === MSGTYPE_VERIFICATION_REQUEST) return 'hidden';
  if (content.msgtype === MSGTYPE_NOTICE && (content[DELETE_ALL_NOTICE_KEY] !== undefined || content[AUTO_DELETE_NOTICE_KEY] !== undefined)) {
    return 'system';
  }
  return 'bubble';
}

function isMessageLike(event: MatrixEvent): boolean {
  const type = event.getType();
  return type === EVENT_MESSAGE || type === EVENT_POLL_START || type === EVENT_STICKER;
}

/**
 * Whether the bubble at `index` shows its sender header. The previous row is
 * the previous entry of the list shown, whether or not it draws anything.
 */
export function shouldShowTail(rows: readonly MatrixEvent[], index: number): boolean {
  if (index === 0) return true;
  const prev = rows[index - 1];
  const cur = rows[index];
  if (!isMessageLike(prev) || prev.getSender() !== cur.getSender()) return true;
  return cur.getTs() - (prev.getTs() || 0) > GROUPING_WINDOW_MS;
}

/** Whether a bubble at `index` is preceded by a day divider. */
export function needsDayDivider(rows: readonly MatrixEvent[], index: number): boolean {
  if (index === 0) return false;
  const ts = rows[index].getTs();
  const prevTs = rows[index - 1].getTs();
  return ts > 0 && prevTs > 0 && !isSameLocalDay(ts, prevTs);
}

export interface TimelineRow {
  event: MatrixEvent;
  kind: RowKind;
  /** Bubbles only: show avatar and name. */
  showTail: boolean;
  /** Bubbles only: draw a day divider (labelled by the event's day) before the row. */
  dayDivider: boolean;
}

/** The layout of the rows shown (after any search filter), in order. */
export function layoutTimelineRows(rows: readonly MatrixEvent[]): TimelineRow[] {
  return rows.map((event, index) => {
    const kind = getRowKind(event);
    const bubble = kind === 'bubble';
    return {
      event,
      kind,
      showTail: bubble && shouldShowTail(rows, index),
      dayDivider: bubble && needsDayDivider(rows, index),
    };
  });
}
