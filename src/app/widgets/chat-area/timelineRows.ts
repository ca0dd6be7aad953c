// From the rows shown to the items of the virtual list, and the signatures
// that decide when a drawn row must be redrawn.
import type { MatrixEvent, Room } from 'matrix-js-sdk';
import {
  getAcceptedEdit,
  getReplyToEventId,
  getSystemEventText,
  type CallSummary,
  type EditsMap,
  type ReactionEntry,
  type ReadReceiptInfo,
  type SystemRowContext,
  type SystemRowText,
  type TimelineRow,
} from '../../entities/message';

export type TimelineItem =
  | { kind: 'bubble'; row: TimelineRow }
  | { kind: 'system'; row: TimelineRow; text: SystemRowText }
  | { kind: 'call'; row: TimelineRow };

/**
 * The rows that draw something, in order. Layout (headers, day dividers) is
 * decided on the full list first, since a row that draws nothing still
 * counts as the previous row of the next one.
 */
export function drawableItems(rows: readonly TimelineRow[], ctx: SystemRowContext): TimelineItem[] {
  const items: TimelineItem[] = [];
  for (const row of rows) {
    if (row.kind === 'bubble') items.push({ kind: 'bubble', row });
    else if (row.kind === 'call') items.push({ kind: 'call', row });
    else if (row.kind === 'system') {
      const text = getSystemEventText(row.event, ctx);
      if (text) items.push({ kind: 'system', row, text });
    }
  }
  return items;
}

// Keys by event object: a local echo keeps its object when the server
// confirms it and its id changes, so its row is not drawn anew.
const keys = new WeakMap<MatrixEvent, number>();
let nextKey = 0;

export function rowKey(event: MatrixEvent): number {
  let key = keys.get(event);
  if (key === undefined) keys.set(event, (key = ++nextKey));
  return key;
}

export interface BubbleSignatureInput {
  room: Room;
  event: MatrixEvent;
  showTail: boolean;
  reactions: readonly ReactionEntry[];
  isLastOwnMessage: boolean;
  readReceipt: ReadReceiptInfo | null;
  edits: EditsMap;
  pollVotes: ReadonlyMap<string, ReadonlySet<string>> | undefined;
}

/** Everything a bubble draws, as one text: equal texts draw the same bubble. */
export function bubbleSignature(i: BubbleSignatureInput): string {
  const { event, room } = i;
  const sender = room.getMember(event.getSender() ?? '');
  const replyTo = getReplyToEventId(event);
  const replied = replyTo ? room.findEventById(replyTo) : undefined;
  const votes = i.pollVotes ? [...i.pollVotes].map(([answer, users]) => `${answer}=${[...users].join('+')}`).join(';') : '';
  return [
    event.getId(),
    event.status ?? '',
    event.getType(),
    event.isDecryptionFailure() ? 'utd' : '',
    event.isRedacted() ? 'red' : '',
    i.showTail ? 'tail' : '',
    sender?.name ?? '',
    sender?.getMxcAvatarUrl() ?? '',
    i.reactions.map((r) => `${r.emoji}:${r.count}:${r.hasReacted ? 1 : 0}`).join(','),
    i.isLastOwnMessage ? 'last' : '',
    i.readReceipt ? `${i.readReceipt.userId}:${i.readReceipt.member?.name ?? ''}` : '',
    getAcceptedEdit(event, i.edits)?.getId() ?? '',
    votes,
    replied ? `${replied.getId()}:${replied.getType()}:${replied.isDecryptionFailure() ? 1 : 0}` : replyTo ? 'missing' : '',
  ].join('|');
}

export function callSignature(summary: CallSummary | undefined): string {
  if (!summary) return '';
  return `${summary.isVideo}|${summary.answeredTs ?? ''}|${summary.endedTs ?? ''}|${summary.rejected}`;
}
