// Rules of the chat list and the group list: which rooms show, in which
// order, and what a row says. Pure functions over plain values and events.
import { EventType, M_POLL_START, RelationType, type MatrixEvent, type Room } from 'matrix-js-sdk';
import { stripReplyFallback, truncateText } from '../../entities/message/bubble';
import type { Translate } from '../../entities/message/text';
import { formatTime } from '../../entities/message/time';
import { getLocalpart, looksLikeUserId, shortUserName, withoutUserIdSuffix } from '../../shared/utils/userId';

/** The app's translation function (`t` of the shared i18n module), passed in so these rules stay pure. */
export type { Translate };

// ---------------------------------------------------------------------------
// Search, archive and pins

export interface ChatListFilter {
  /** The search box text as typed. */
  searchText: string;
  /** The chats list's archive view (the group list never uses it). */
  archiveView: boolean;
  archivedIds: ReadonlySet<string>;
  /** Pinned rooms in their pinned order (the archived pinned list in the archive view). */
  pinnedIds: readonly string[];
  /** The client-computed room name. */
  nameOf: (roomId: string) => string;
}

/** A blank search keeps everything; otherwise the lower-cased name must contain the lower-cased text (untrimmed). */
export function matchesSearch(name: string, searchText: string): boolean {
  if (searchText.trim() === '') return true;
  return name.toLowerCase().includes(searchText.toLowerCase());
}

/**
 * The rows of a list: `activityOrderedIds` (newest activity first, ties in the
 * client's room order) filtered by search and archive, pinned rooms first in
 * their pinned order.
 */
export function orderChatList(activityOrderedIds: readonly string[], filter: ChatListFilter): string[] {
  const searching = filter.searchText.trim() !== '';
  const kept = new Set<string>();
  const rest: string[] = [];
  const pinned = new Set(filter.pinnedIds);
  for (const roomId of activityOrderedIds) {
    if (filter.archivedIds.has(roomId) !== filter.archiveView) continue;
    if (searching && !matchesSearch(filter.nameOf(roomId), filter.searchText)) continue;
    kept.add(roomId);
    if (!pinned.has(roomId)) rest.push(roomId);
  }
  const pinnedRows = filter.pinnedIds.filter((roomId, i) => kept.has(roomId) && filter.pinnedIds.indexOf(roomId) === i);
  return [...pinnedRows, ...rest];
}

/** Rooms sorted newest activity first; equal activity keeps the given (client) order. */
export function sortByActivity<T extends { lastActive: number | undefined }>(rooms: readonly T[]): T[] {
  return [...rooms].sort((a, b) => (b.lastActive ?? 0) - (a.lastActive ?? 0));
}

export type EmptyListState = 'no_archived_chats' | 'no_chats_found' | 'no_chats_yet';

export function chatListEmptyState(archiveView: boolean, searchText: string): EmptyListState {
  if (archiveView) return 'no_archived_chats';
  return searchText.trim() !== '' ? 'no_chats_found' : 'no_chats_yet';
}

// ---------------------------------------------------------------------------
// Names and roles

/** A direct chat's row name from the partner's name: a raw user id shows its localpart; a " (@user:server)" suffix goes. */
export function directChatRowName(partnerName: string): string {
  if (looksLikeUserId(partnerName)) return getLocalpart(partnerName);
  return withoutUserIdSuffix(partnerName);
}

export type RoomRole = 'admin' | 'mod' | 'member';

/** The user's role badge in a group, from the room's `m.room.power_levels` content. */
export function roomRole(powerLevels: Record<string, unknown> | undefined, userId: string): RoomRole {
  if (!powerLevels) return 'member';
  const users = powerLevels.users as Record<string, unknown> | undefined;
  const own = users?.[userId];
  const level = typeof own === 'number' ? own : typeof powerLevels.users_default === 'number' ? powerLevels.users_default : 0;
  return roleForPowerLevel(level);
}

/** 100 or more is "Admin", 50 or more "Mod"; room creators of newer room versions stand above every level. */
export function roleForPowerLevel(level: number): RoomRole {
  if (level >= 100) return 'admin';
  if (level >= 50) return 'mod';
  return 'member';
}

/** An invite row's name: the room's own name, unless it has none ("Empty room" is what the client makes up). */
export function inviteRowName(roomName: string | undefined, inviterName: string): string {
  return !roomName || roomName === 'Empty room' ? inviterName : roomName;
}

// ---------------------------------------------------------------------------
// Preview line

export type RoomPreviewType = 'text' | 'image' | 'video' | 'audio' | 'voice' | 'file' | 'sticker' | 'location' | 'poll' | 'call';

export interface RoomPreviewInfo {
  type: RoomPreviewType;
  text: string;
}

const PREVIEWABLE_TYPES: ReadonlySet<string> = new Set([
  EventType.RoomMessage,
  EventType.RoomMessageEncrypted,
  EventType.Sticker,
  M_POLL_START.name,
  M_POLL_START.altName,
  EventType.CallInvite,
]);

/** The newest event worth a preview line: a message, sticker, poll or call; never a reaction, an edit, a redacted event or state. */
export function latestPreviewableEvent(room: Room): MatrixEvent | undefined {
  const events = room.getLiveTimeline().getEvents();
  for (let i = events.length - 1; i >= 0; i--) {
    const event = events[i];
    if (event.isState() || event.isRedacted()) continue;
    if (event.isRelation(RelationType.Annotation) || event.isRelation(RelationType.Replace)) continue;
    if (PREVIEWABLE_TYPES.has(event.getType())) return event;
  }
  return undefined;
}

function pollQuestion(content: Record<string, unknown>): string | undefined {
  const poll = (content[M_POLL_START.altName] ?? content[M_POLL_START.name]) as { question?: Record<string, unknown> } | undefined;
  const text = poll?.question?.['org.matrix.msc1767.text'];
  return typeof text === 'string' && text !== '' ? text : undefined;
}

/** What a row says about an event. The event is read as it is now, so a finished decryption shows at once. */
export function eventPreview(event: MatrixEvent | undefined, t: Translate): RoomPreviewInfo {
  if (!event) return { type: 'text', text: '' };
  const content = event.getContent() as Record<string, unknown>;
  const msgtype = content.msgtype;
  const type = event.getType();
  if (msgtype === 'm.bad.encrypted' || event.isDecryptionFailure()) return { type: 'text', text: t('chats.preview_undecryptable') };
  if (type === EventType.RoomMessageEncrypted && msgtype === undefined) return { type: 'text', text: t('chats.preview_encrypted') };
  if (type === EventType.CallInvite) {
    const sdp = (content.offer as { sdp?: unknown } | undefined)?.sdp;
    const video = typeof sdp === 'string' && sdp.includes('m=video');
    return { type: 'call', text: t(video ? 'chats.preview_video_call' : 'chats.preview_voice_call') };
  }
  if (M_POLL_START.matches(type)) {
    const question = pollQuestion(content);
    const poll = t('chats.preview_poll');
    return { type: 'poll', text: question ? `${poll}: ${question}` : poll };
  }
  if (msgtype === 'm.audio' && 'org.matrix.msc3245.voice' in content) return { type: 'voice', text: t('chats.preview_voice') };
  if (msgtype === 'm.audio') return { type: 'audio', text: t('chats.preview_audio') };
  if (msgtype === 'm.image') return { type: 'image', text: t('chats.preview_photo') };
  if (msgtype === 'm.video') return { type: 'video', text: t('chats.preview_video') };
  if (msgtype === 'm.file') {
    const body = typeof content.body === 'string' ? content.body : '';
    return { type: 'file', text: body !== '' ? body : t('chats.preview_file') };
  }
  if (type === EventType.Sticker) return { type: 'sticker', text: t('chats.preview_sticker') };
  if (msgtype === 'm.location') return { type: 'location', text: t('chats.preview_location') };
  const body = typeof content.body === 'string' ? content.body : '';
  return { type: 'text', text: stripReplyFallback(body) };
}

/** At most `max` characters (whole code points), followed by "..." when cut. */
export function truncatePreview(text: string, max = 50): string {
  const cut = truncateText(text, max);
  return cut === text ? text : `${cut}...`;
}

// ---------------------------------------------------------------------------
// Time

/** The row time, written as the timeline writes times ("14:05", "Yesterday", "Mon", "3 Mar"); nothing without a timestamp. */
export function formatListTime(ts: number, now: number, locale: string, t: Translate): string {
  return ts > 0 ? formatTime(ts, t, now, locale) : '';
}

// ---------------------------------------------------------------------------
// Archive entry

export interface ArchivedRoomInfo {
  roomId: string;
  /** The client's room name. */
  name: string;
  lastActive: number;
  serverTotal: number;
  /** Preview text of the latest previewable event, if any. */
  previewText?: string;
}

export interface ArchiveEntrySummary {
  count: number;
  unread: number;
  /** "Name: preview" cut to 50 characters, or the "{{count}} chats" line. */
  line: string;
  /** Shown only when positive. */
  time: number;
}

export function archiveEntrySummary(archived: readonly ArchivedRoomInfo[], t: Translate): ArchiveEntrySummary | null {
  if (archived.length === 0) return null;
  let newest = archived[0];
  for (const room of archived) if (room.lastActive > newest.lastActive) newest = room;
  const unread = archived.reduce((sum, room) => sum + (room.serverTotal || 0), 0);
  let line: string;
  if (newest.previewText) {
    const raw = newest.name || t('chats.chat');
    const name = shortUserName(raw);
    line = truncateText(`${name}: ${newest.previewText}`, 50);
  } else {
    line = t('chats.archive_count', { count: archived.length });
  }
  return { count: archived.length, unread, line, time: newest.lastActive > 0 ? newest.lastActive : 0 };
}
