// The properties of a Matrix event that timeline, bubbles and rows read.
// Content is always the event's own clear content: the library may already
// have applied an edit to `getContent()`, but which edit counts is decided
// by the timeline rules (same sender only), not by the library.
import type { IContent, MatrixEvent } from 'matrix-js-sdk';
import { isRecord } from '../../shared/utils/values';

export const EVENT_MESSAGE = 'm.room.message';
export const EVENT_ENCRYPTED = 'm.room.encrypted';
export const EVENT_MEMBER = 'm.room.member';
export const EVENT_CREATE = 'm.room.create';
export const EVENT_ENCRYPTION = 'm.room.encryption';
export const EVENT_NAME = 'm.room.name';
export const EVENT_TOPIC = 'm.room.topic';
export const EVENT_AVATAR = 'm.room.avatar';
export const EVENT_REDACTION = 'm.room.redaction';
export const EVENT_REACTION = 'm.reaction';
export const EVENT_CALL_INVITE = 'm.call.invite';
export const EVENT_POLL_START = 'org.matrix.msc3381.poll.start';
export const EVENT_POLL_RESPONSE = 'org.matrix.msc3381.poll.response';
export const EVENT_POLL_END = 'org.matrix.msc3381.poll.end';
export const EVENT_STICKER = 'm.sticker';

export const MSGTYPE_BAD_ENCRYPTED = 'm.bad.encrypted';
export const MSGTYPE_NOTICE = 'm.notice';
export const MSGTYPE_VERIFICATION_REQUEST = 'm.key.verification.request';
export const HTML_FORMAT = 'org.matrix.custom.html';
export const DELETE_ALL_NOTICE_KEY = 'io.veyra.delete_all_notice';
export const AUTO_DELETE_NOTICE_KEY = 'io.veyra.auto_delete_notice';

/** The event types drawn as rows of the timeline (stickers too: the chat list already previews them). */
export const TIMELINE_EVENT_TYPES: ReadonlySet<string> = new Set([
  EVENT_MESSAGE, EVENT_ENCRYPTED, EVENT_MEMBER, EVENT_CREATE, EVENT_ENCRYPTION, EVENT_NAME, EVENT_TOPIC,
  EVENT_AVATAR, EVENT_CALL_INVITE, EVENT_POLL_START, EVENT_POLL_END, EVENT_STICKER,
]);

export type RelatesTo = Readonly<Record<string, unknown>>;

/** The event's own clear content (never an edit applied by the library). */
export function eventContent(event: MatrixEvent): IContent {
  return event.getOriginalContent();
}

function asObject(value: unknown): RelatesTo | undefined {
  return isRecord(value) ? value : undefined;
}

/**
 * The event's `m.relates_to`. In encrypted rooms it travels outside the
 * ciphertext, so the wire content is the fallback.
 */
export function eventRelatesTo(event: MatrixEvent, content: IContent = eventContent(event)): RelatesTo | undefined {
  return asObject(content['m.relates_to']) ?? asObject(event.getWireContent()['m.relates_to']);
}

/** True when the event replaces another (`rel_type` "m.replace"). */
export function isReplacementEvent(event: MatrixEvent): boolean {
  return eventRelatesTo(event)?.rel_type === 'm.replace';
}

/** The id of the event this one replies to, from its own content. */
export function getReplyToEventId(event: MatrixEvent): string | undefined {
  const inReplyTo = asObject(eventRelatesTo(event)?.['m.in_reply_to']);
  const id = inReplyTo?.event_id;
  return typeof id === 'string' && id !== '' ? id : undefined;
}

/** A confirmed event id begins with "$"; local echoes carry a temporary one. */
export function isConfirmedEventId(id: string | undefined | null): id is string {
  return typeof id === 'string' && id.startsWith('$');
}

export type DeliveryState = 'sending' | 'sent' | 'failed';

/** Delivery of an own message, or undefined while it is none of the three. */
export function getDeliveryState(event: MatrixEvent): DeliveryState | undefined {
  const status = event.status;
  if (status === 'sending' || status === 'queued' || status === 'encrypting') return 'sending';
  if (status === 'not_sent') return 'failed';
  if (isConfirmedEventId(event.getId()) && (status === null || status === undefined || status === 'sent')) return 'sent';
  return undefined;
}

/** A failed decryption, however the library marked it. */
export function isDecryptionFailureEvent(event: MatrixEvent, content: IContent = eventContent(event)): boolean {
  if (event.isDecryptionFailure()) return true;
  if (content.msgtype === MSGTYPE_BAD_ENCRYPTED) return true;
  return typeof content.body === 'string' && content.body.includes('Unable to decrypt');
}

/** The `body` of a content, "" when it is missing or not text. */
export function contentBody(content: IContent | undefined): string {
  return typeof content?.body === 'string' ? content.body : '';
}
