// What the composer sends: text messages, replies with their fallback, and
// edits; when sending is blocked; and the small text operations around it.
import type { IContent, MatrixClient, MatrixEvent, Room } from 'matrix-js-sdk';
import { MATRIX_LINK_BASE } from '../../../shared/config/endpoints';
import { hasSyncPosition } from '../../../system/client/lifecycle/slidingSync';
import { sanitizeText } from '../../../shared/utils/sanitize';
import { getLocalpart } from '../../../shared/utils/userId';
import {
  HTML_FORMAT,
  contentBody,
  convertShortcodesToEmoji,
  eventContent,
  textRef,
  truncateText,
  UNKNOWN_NAME,
  type DisplayText,
  type TextRef,
} from '../../../entities/message';
import { canQueueMessages } from '../../../system/client/connection/connectionStatus';

export { convertShortcodesToEmoji };

export type MessageSendBlockReason = 'initial-sync' | 'not-joined' | 'recipient-not-joined';

/** The status line shown above the field for each block reason. */
export const SEND_BLOCK_TEXT_KEYS: Readonly<Record<MessageSendBlockReason, string>> = {
  'initial-sync': 'chat.send_blocked_initial_sync',
  'not-joined': 'chat.send_blocked_not_joined',
  'recipient-not-joined': 'chat.send_blocked_recipient_not_joined',
};

export interface SendBlockFacts {
  /** The client runs and has a sync position (its sync may be reconnecting: sends then wait in its queue). */
  clientReady: boolean;
  /** The user's membership in the room, or null without a room. */
  membership: string | null;
  /** The room is listed in the user's `m.direct`. */
  isDirect: boolean;
  /** The partner the library guesses for a direct room. */
  guessedPartnerId: string | null;
  myUserId: string | null;
  joinedMemberCount: number;
}

/** Why sending is blocked, first rule that applies; null when it is not. */
export function decideSendBlockReason(f: SendBlockFacts): MessageSendBlockReason | null {
  if (!f.clientReady) return 'initial-sync';
  if (f.membership !== 'join') return 'not-joined';
  if (f.isDirect && f.guessedPartnerId !== f.myUserId && f.joinedMemberCount < 2) return 'recipient-not-joined';
  return null;
}

export function getMessageSendBlockReason(client: MatrixClient | null, room: Room | null, isDirect: boolean): MessageSendBlockReason | null {
  return decideSendBlockReason({
    clientReady:
      !!client &&
      canQueueMessages({ running: client.clientRunning, state: client.getSyncState(), hasSyncPosition: hasSyncPosition(client) }),
    membership: room ? room.getMyMembership() : null,
    isDirect,
    guessedPartnerId: room && isDirect ? room.guessDMUserId() : null,
    myUserId: client?.getUserId() ?? null,
    joinedMemberCount: room ? room.getJoinedMemberCount() : 0,
  });
}

/** The confirmed id of a send response; a response without one counts as a failed send. */
export function getConfirmedEventId(response: unknown): string {
  const id = (response as { event_id?: unknown } | null | undefined)?.event_id;
  if (typeof id === 'string' && id.startsWith('$')) return id;
  throw new Error('Homeserver did not return a valid event_id');
}

/** The text to send for what the user typed (trimmed, shortcodes converted), or null when there is none. */
export function getTextToSend(typed: string): string | null {
  const trimmed = typed.trim();
  return trimmed === '' ? null : convertShortcodesToEmoji(trimmed);
}

/** The message being replied to, as the reply format needs it. */
export interface ReplyTarget {
  eventId: string;
  senderId: string;
  body: string;
}

export function replyTargetFromEvent(event: MatrixEvent): ReplyTarget | null {
  const eventId = event.getId();
  if (!eventId) return null;
  return { eventId, senderId: event.getSender() ?? '', body: contentBody(eventContent(event)) };
}

// Text placed into HTML: escaped, with line breaks kept as breaks.
const htmlText = (text: string) => sanitizeText(text).replace(/\r?\n/g, '<br>');
// An id placed into a link inside HTML: encoded for the address, escaped for the attribute.
const hrefPart = (id: string) => sanitizeText(encodeURIComponent(id));

function replyFallbackBody(target: ReplyTarget, text: string): string {
  const [first, ...rest] = target.body.split('\n');
  const quoted = [`> <${target.senderId}> ${first}`, ...rest.map((line) => `> ${line}`)];
  return `${quoted.join('\n')}\n\n${text}`;
}

function replyFallbackHtml(target: ReplyTarget, text: string, roomId: string, linkBase: string): string {
  return (
    `<mx-reply><blockquote><a href="${linkBase}/${hrefPart(roomId)}/${hrefPart(target.eventId)}">In reply to</a> ` +
    `<a href="${linkBase}/${hrefPart(target.senderId)}">${sanitizeText(target.senderId)}</a><br>` +
    `${htmlText(target.body)}</blockquote></mx-reply>${htmlText(text)}`
  );
}

export interface TextMessageOptions {
  roomId: string;
  reply?: ReplyTarget | null;
  /** The permalink redirector's base address. */
  linkBase?: string;
}

/**
 * The `m.room.message` content of a text message. A plain message is sent
 * as typed, with no markup and no mentions; a reply adds the relation and
 * the quoted fallback.
 */
export function buildTextMessageContent(text: string, options: TextMessageOptions): IContent {
  const { reply, roomId, linkBase = MATRIX_LINK_BASE } = options;
  if (!reply) return { msgtype: 'm.text', body: text };
  return {
    msgtype: 'm.text',
    body: replyFallbackBody(reply, text),
    format: HTML_FORMAT,
    formatted_body: replyFallbackHtml(reply, text, roomId, linkBase),
    'm.relates_to': { 'm.in_reply_to': { event_id: reply.eventId } },
  };
}

function newContentBody(content: IContent): string | undefined {
  const next = content['m.new_content'] as { body?: unknown } | undefined;
  return typeof next?.body === 'string' ? next.body : undefined;
}

/**
 * The text an edit starts from and is compared with: the shown edit's
 * body, else the event's `m.new_content` body, else its body (a reply's
 * fallback quote included).
 */
export function getEditCurrentText(event: MatrixEvent, editedContent?: Readonly<Record<string, unknown>>): string {
  if (typeof editedContent?.body === 'string') return editedContent.body;
  const content = eventContent(event);
  return newContentBody(content) ?? contentBody(content);
}

export function buildEditContent(event: MatrixEvent, editText: string): IContent {
  const eventId = event.getId();
  if (!eventId) throw new Error('Cannot edit an event without an id');
  const own = eventContent(event);
  const msgtype = typeof own.msgtype === 'string' ? own.msgtype : 'm.text';
  const body = editText.trim();
  return {
    msgtype,
    body: `* ${body}`,
    'm.new_content': { msgtype, body },
    'm.relates_to': { event_id: eventId, rel_type: 'm.replace' },
  };
}

export type EditSaveDecision = { action: 'none' } | { action: 'close' } | { action: 'send'; content: IContent };

/**
 * What saving an edit does: nothing for a blank text or an event without an
 * id, close the bar when the text is unchanged (white space aside), else
 * send the replacement.
 */
export function decideEditSave(event: MatrixEvent, editText: string, editedContent?: Readonly<Record<string, unknown>>): EditSaveDecision {
  if (!event.getId() || editText.trim() === '') return { action: 'none' };
  if (editText.trim() === getEditCurrentText(event, editedContent).trim()) return { action: 'close' };
  return { action: 'send', content: buildEditContent(event, editText) };
}

/** The content that turns on encryption in a room (state event `m.room.encryption`). */
export const ENABLE_ENCRYPTION_CONTENT: Readonly<{ algorithm: string }> = Object.freeze({ algorithm: 'm.megolm.v1.aes-sha2' });

/**
 * Inserts `insert` over the selection (at the end when there is none) and
 * returns the new text with the caret just behind the insertion.
 */
export function insertAtSelection(
  text: string,
  insert: string,
  selectionStart?: number | null,
  selectionEnd?: number | null,
): { text: string; caret: number } {
  const clamp = (n: number | null | undefined, fallback: number) =>
    typeof n === 'number' && Number.isFinite(n) ? Math.min(Math.max(0, n), text.length) : fallback;
  const start = clamp(selectionStart, text.length);
  const end = Math.max(start, clamp(selectionEnd, start));
  return { text: text.slice(0, start) + insert + text.slice(end), caret: start + insert.length };
}

export const REPLY_PREVIEW_LENGTH = 100;

export interface ReplyPreview {
  /** "Replying to {{sender}}". */
  title: TextRef;
  /** The replied body, cut to 100 characters with "..." when longer. */
  snippet: string;
}

export function getReplyPreview(memberName: string | null | undefined, senderId: string, body: string): ReplyPreview {
  const sender: DisplayText = memberName || getLocalpart(senderId) || UNKNOWN_NAME;
  const cut = truncateText(body, REPLY_PREVIEW_LENGTH);
  return { title: textRef('message.replying_to', { sender }), snippet: cut === body ? body : `${cut}...` };
}
