// A small picture of the chat lists kept in the page's storage, so that a
// start with a stored session can draw the lists at once, before the crypto
// engine and the cached sync state are ready (which takes most of a warm
// start). It holds what the first screen of each list shows, as the list
// draws it: the rows in their order (pinned ones first), names, the last
// message's text and time, unread counts, pin and mute marks. The messenger
// replaces it as soon as it runs.
import { EventType, MsgType, NotificationCountType, type MatrixClient, type Room } from 'matrix-js-sdk';
import { pageStorage } from '../../../shared/utils/pageStorage';
import { rowBadgeCounts } from '../unread/badges';
import { isRoomMuted } from '../unread/notificationType';
import { pushRulesOf } from '../unread/unreadModel';
import { unreadStore, type UnreadStore } from '../unread/unreadStore';
import {
  LIST_PREVIEW_KEY,
  LIST_PREVIEW_ROWS,
  isPreviewIcon,
  PREVIEW_TEXT_MAX,
  type KeyValueStorage,
  type ListPreview,
  type PreviewPresence,
  type PreviewRole,
  type PreviewRow,
  type PreviewSection,
} from './listPreviewReader';
import type { RoomListModel, RoomListSnapshot } from './roomListModel';

const SAVE_DELAY_MS = 2000;

/** A room row as the chat list draws it in its default view (no search, not the archive). */
export interface DrawnRow {
  roomId: string;
  name: string;
  /** The preview line as drawn. */
  text: string;
  ts: number;
  pinned: boolean;
  role: PreviewRole | null;
  /** A direct chat's partner's presence as the client has it (null for groups). */
  presence: string | null;
  /** What the preview line was read from ("text", "image", …). */
  type: string;
  /**
   * The preview line was read from an encrypted message: it is never kept,
   * the page's storage is not the place for what the crypto engine guards.
   */
  encrypted: boolean;
}

/** The chats list's entry into the archive as drawn. */
export interface DrawnArchiveEntry {
  text: string;
  ts: number;
  unread: number;
  /** Its line may hold an encrypted message's text: not kept. */
  encrypted: boolean;
}

/** A list as drawn now: its room rows, first row first, and the invites and archive entry above them. */
export interface DrawnList {
  rows: readonly DrawnRow[];
  archive: DrawnArchiveEntry | null;
  invites: number;
}

/** Reads how a list is drawn now. */
export type DrawnRowsReader = () => DrawnList;

// The lists as last drawn on this page. A list not drawn since the page
// loaded is pictured from the room lists alone (activity order, no pins).
const drawnLists = new Map<PreviewSection, DrawnRowsReader>();
const drawnListeners = new Set<() => void>();

/**
 * The chat list hands over how it draws `section` (again whenever its rows
 * change): the picture keeps those rows instead of working out an order of
 * its own, so the list the next start draws is the one the messenger takes
 * over with.
 */
export function offerDrawnRows(section: PreviewSection, read: DrawnRowsReader): void {
  drawnLists.set(section, read);
  drawnListeners.forEach((listener) => listener());
}

const oneLine = (text: string) => text.replace(/\s+/g, ' ').slice(0, PREVIEW_TEXT_MAX);

/** The row of `room` as the preview shows it when its list has not been drawn. */
export function previewRow(room: Room): PreviewRow {
  const events = room.getLiveTimeline().getEvents();
  let text = '';
  let ts = 0;
  for (let i = events.length - 1; i >= 0; i--) {
    const event = events[i];
    if (event.isState() || event.isRedacted()) continue;
    ts = event.getTs();
    if (event.getType() === EventType.RoomMessage && !event.isEncrypted()) {
      const content = event.getContent();
      if (content.msgtype === MsgType.Text || content.msgtype === MsgType.Notice || content.msgtype === MsgType.Emote) {
        text = typeof content.body === 'string' ? oneLine(content.body) : '';
      }
    }
    break;
  }
  return { ...NO_MARKS, roomId: room.roomId, name: room.name.slice(0, PREVIEW_TEXT_MAX), text, ts };
}

const NO_MARKS = { unread: 0, highlight: 0, pinned: false, muted: false, role: null, presence: null, icon: null } as const;

/** Presence as the row's dot shows it: anything unknown is offline. */
const presenceDot = (presence: string | null): PreviewPresence | null =>
  presence === null ? null : presence === 'online' || presence === 'unavailable' ? presence : 'offline';

function keptRow(row: DrawnRow): PreviewRow {
  return {
    ...NO_MARKS,
    roomId: row.roomId,
    name: row.name.slice(0, PREVIEW_TEXT_MAX),
    text: row.encrypted ? '' : oneLine(row.text),
    ts: row.ts,
    pinned: row.pinned,
    role: row.role,
    presence: presenceDot(row.presence),
    icon: !row.encrypted && isPreviewIcon(row.type) ? row.type : null,
  };
}

export interface PreviewSources {
  getRoom: (id: string) => Room | null;
  /** The list as drawn, when it has been. */
  drawn?: (section: PreviewSection) => DrawnList | null;
  /** The unread entries the rows' badges show. */
  unread?: Pick<UnreadStore, 'get'>;
  isMuted?: (roomId: string) => boolean;
}

export function buildListPreview(userId: string, snapshot: Pick<RoomListSnapshot, 'directIds' | 'groupIds'>, sources: PreviewSources): ListPreview {
  const { getRoom, drawn, unread, isMuted = () => false } = sources;
  const drawnChats = drawn?.('chats') ?? null;
  const rows = (section: PreviewSection, ids: readonly string[]): PreviewRow[] => {
    const drawnRows = section === 'chats' ? drawnChats?.rows : drawn?.(section)?.rows;
    const kept = drawnRows
      ? drawnRows.slice(0, LIST_PREVIEW_ROWS).map(keptRow)
      : ids
          .slice(0, LIST_PREVIEW_ROWS)
          .map((id) => getRoom(id))
          .filter((room): room is Room => room !== null)
          .map(previewRow);
    return kept.map((row) => {
      const room = getRoom(row.roomId);
      // The badge the row draws: the unread entry, else the server's counts.
      const server = room
        ? { total: room.getUnreadNotificationCount(NotificationCountType.Total) ?? 0, highlight: room.getUnreadNotificationCount(NotificationCountType.Highlight) ?? 0 }
        : undefined;
      const badge = rowBadgeCounts(unread?.get(row.roomId), server, false);
      return { ...row, unread: badge.total, highlight: badge.highlight, muted: isMuted(row.roomId) };
    });
  };
  const archive = drawnChats?.archive;
  return {
    userId,
    chats: rows('chats', snapshot.directIds),
    groups: rows('groups', snapshot.groupIds),
    archive: archive ? { text: archive.encrypted ? '' : oneLine(archive.text), ts: archive.ts, unread: archive.unread } : null,
    invites: { chats: drawnChats?.invites ?? 0, groups: drawn?.('groups')?.invites ?? 0 },
    groupCount: snapshot.groupIds.length,
  };
}

/**
 * Writes the preview a moment after the lists, their unread counts or the
 * way they are drawn change (never while the page is logging out). Returns
 * the unbinder.
 */
export function bindListPreviewSaving(
  client: MatrixClient,
  model: Pick<RoomListModel, 'getSnapshot' | 'subscribe'>,
  { storage = pageStorage(), stopped = () => false, unread = unreadStore }: { storage?: KeyValueStorage | null; stopped?: () => boolean; unread?: UnreadStore } = {},
): () => void {
  const userId = client.getUserId();
  if (!storage || !userId) return () => undefined;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const save = () => {
    timer = null;
    if (stopped()) return;
    try {
      const rules = pushRulesOf(client);
      const preview = buildListPreview(userId, model.getSnapshot(), {
        getRoom: (id) => client.getRoom(id),
        drawn: (section) => drawnLists.get(section)?.() ?? null,
        unread,
        isMuted: (roomId) => isRoomMuted(roomId, rules),
      });
      storage.setItem(LIST_PREVIEW_KEY, JSON.stringify(preview));
    } catch {
      // Storage full or refused, or a row unreadable: the next start draws without a preview.
    }
  };
  const later = () => {
    if (!timer) timer = setTimeout(save, SAVE_DELAY_MS);
  };
  const unsubscribers = [model.subscribe(later), unread.subscribe(later)];
  drawnListeners.add(later);
  if (model.getSnapshot().version > 0 || drawnLists.size > 0) later();
  return () => {
    unsubscribers.forEach((unsubscribe) => unsubscribe());
    drawnListeners.delete(later);
    // The next client (maybe another account's) draws its own lists.
    drawnLists.clear();
    if (timer) clearTimeout(timer);
  };
}
