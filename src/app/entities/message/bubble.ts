// What a message bubble shows, decided from the event, its accepted edit and
// the replied-to event. Drawing is left to the screens.
import type { MatrixEvent } from 'matrix-js-sdk';
import { shortUserName } from '../../shared/utils/userId';
import {
  EVENT_POLL_START,
  HTML_FORMAT,
  contentBody,
  eventContent,
  getDeliveryState,
  getReplyToEventId,
  isDecryptionFailureEvent,
} from './eventView';
import { isPureEmotionMessage } from './emotions';
import { memberShortName } from './names';
import type { ReadReceiptInfo } from './receipts';
import { textRef, type DisplayText } from './text';

/**
 * Removes the quoted fallback a reply's body starts with: the leading lines
 * beginning with ">", then one empty line. A body that would become empty
 * is returned whole.
 */
export function stripReplyFallback(body: string): string {
  if (!body.startsWith('> ')) return body;
  const lines = body.split('\n');
  let i = 0;
  while (i < lines.length && lines[i].startsWith('>')) i++;
  if (i < lines.length && lines[i] === '') i++;
  const rest = lines.slice(i).join('\n');
  return rest === '' ? body : rest;
}

/** Cuts to `max` characters without splitting a character in two. */
export function truncateText(text: string, max: number): string {
  const chars = Array.from(text);
  return chars.length <= max ? text : chars.slice(0, max).join('');
}

export const REPLY_SNIPPET_LENGTH = 120;

export interface ReplyQuote {
  /** Localpart of the replied sender ("" when the replied event is not loaded). */
  sender: string;
  snippet: DisplayText;
}

/** The quote above a reply; an unloaded target shows an empty sender and "…". */
export function getReplyQuote(replied: MatrixEvent | null | undefined): ReplyQuote {
  if (!replied) return { sender: '', snippet: '…' };
  const senderId = replied.getSender() ?? '';
  const sender = shortUserName(senderId);
  const body = stripReplyFallback(contentBody(eventContent(replied)));
  if (body === '') return { sender, snippet: textRef(replied.isEncrypted() ? 'message.encrypted_message' : 'message.message') };
  return { sender, snippet: truncateText(body, REPLY_SNIPPET_LENGTH) };
}

export interface BubbleContent {
  /** The content drawn: the accepted edit's `m.new_content`, else the event's own. */
  content: Readonly<Record<string, unknown>>;
  /** The body with a reply's fallback removed. */
  body: string;
  isEdited: boolean;
  /** Read from the event's own content, never from an edit. */
  replyToEventId: string | undefined;
  isPoll: boolean;
  /** Draw "Unable to decrypt message" and no reply quote. */
  isDecryptionFailure: boolean;
  /** Draw `formattedBody` through the sanitiser. */
  isHtml: boolean;
  formattedBody: string | undefined;
  /** Draw the emotion icons alone, large, without bubble background. */
  isPureEmotion: boolean;
}

export function getBubbleContent(event: MatrixEvent, editedContent?: Readonly<Record<string, unknown>>): BubbleContent {
  const own = eventContent(event);
  const content = editedContent ?? own;
  const replyToEventId = getReplyToEventId(event);
  const rawBody = contentBody(content);
  const body = replyToEventId ? stripReplyFallback(rawBody) : rawBody;
  const isPoll = event.getType() === EVENT_POLL_START;
  const isDecryptionFailure = isDecryptionFailureEvent(event, own) || (event.isEncrypted() && body === '' && !isPoll);
  const isHtml = content.format === HTML_FORMAT && typeof content.formatted_body === 'string';
  return {
    content,
    body,
    isEdited: editedContent !== undefined,
    replyToEventId: isDecryptionFailure ? undefined : replyToEventId,
    isPoll,
    isDecryptionFailure,
    isHtml,
    formattedBody: isHtml ? (content.formatted_body as string) : undefined,
    isPureEmotion: !isDecryptionFailure && isPureEmotionMessage(body),
  };
}

/**
 * Whether the text part is drawn: not for polls or empty texts, not for an
 * image or video without a body, not for a voice message whose audio plays.
 */
export function shouldShowBubbleText(bubble: BubbleContent, voiceAudioAvailable = false): boolean {
  if (bubble.isPoll) return false;
  if (bubble.isDecryptionFailure) return true;
  if (bubble.body === '') return false;
  const { msgtype } = bubble.content;
  if ((msgtype === 'm.image' || msgtype === 'm.video') && typeof bubble.content.body !== 'string') return false;
  if (msgtype === 'm.audio' && bubble.content['org.matrix.msc3245.voice'] !== undefined && voiceAudioAvailable) return false;
  return true;
}

export type DeliveryMark =
  | { kind: 'read'; receipt: ReadReceiptInfo }
  | { kind: 'failed' }
  | { kind: 'sending' }
  | { kind: 'sent' };

/**
 * The mark beside an own message: the reader, else the delivery state of the
 * user's last message. A message that failed to send is marked wherever it
 * is, so it never passes for a delivered one.
 */
export function getDeliveryMark(event: MatrixEvent, receipt: ReadReceiptInfo | null, isLastOwnMessage: boolean): DeliveryMark | null {
  if (receipt) return { kind: 'read', receipt };
  const state = getDeliveryState(event);
  if (state === 'failed') return { kind: 'failed' };
  if (!isLastOwnMessage) return null;
  if (state === 'sending') return { kind: 'sending' };
  if (state === 'sent') return { kind: 'sent' };
  return null;
}

/** The reader's short name for "Read by {{name}}" and the initial of the avatar fallback. */
export function getReaderName(receipt: ReadReceiptInfo): string {
  return memberShortName(receipt.member?.name, receipt.userId) || receipt.userId;
}
