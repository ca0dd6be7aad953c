// A small picture of the chat lists kept in the page's storage, so that a
// start with a stored session can draw the lists at once, before the crypto
// engine and the cached sync state are ready (which takes most of a warm
// start). It holds what the first screen of each list shows: names, the last
// message's text and time. The messenger replaces it as soon as it runs.
import { EventType, MsgType, type MatrixClient, type Room } from 'matrix-js-sdk';
import type { RoomListModel, RoomListSnapshot } from './roomListModel';

export const LIST_PREVIEW_KEY = 'veyra_list_preview';
/** Rows kept per list: more than a tall window shows. */
export const LIST_PREVIEW_ROWS = 40;
const MAX_TEXT = 120;
const SAVE_DELAY_MS = 2000;

export interface PreviewRow {
  roomId: string;
  name: string;
  /** The last message's text, shortened; empty for anything else. */
  text: string;
  /** The last event's time (ms since the epoch), 0 when unknown. */
  ts: number;
  unread: number;
}

export interface ListPreview {
  userId: string;
  chats: PreviewRow[];
  groups: PreviewRow[];
}

type KeyValueStorage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

/** The row of `room` as the preview shows it. */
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
        text = typeof content.body === 'string' ? content.body.replace(/\s+/g, ' ').slice(0, MAX_TEXT) : '';
      }
    }
    break;
  }
  return { roomId: room.roomId, name: room.name.slice(0, MAX_TEXT), text, ts, unread: room.getUnreadNotificationCount() ?? 0 };
}

export function buildListPreview(userId: string, snapshot: Pick<RoomListSnapshot, 'directIds' | 'groupIds'>, getRoom: (id: string) => Room | null): ListPreview {
  const rows = (ids: readonly string[]) =>
    ids
      .slice(0, LIST_PREVIEW_ROWS)
      .map((id) => getRoom(id))
      .filter((room): room is Room => room !== null)
      .map(previewRow);
  return { userId, chats: rows(snapshot.directIds), groups: rows(snapshot.groupIds) };
}

function readRow(value: unknown): PreviewRow | null {
  if (!value || typeof value !== 'object') return null;
  const r = value as Record<string, unknown>;
  if (typeof r.roomId !== 'string' || !r.roomId.startsWith('!') || typeof r.name !== 'string') return null;
  return {
    roomId: r.roomId,
    name: r.name.slice(0, MAX_TEXT),
    text: typeof r.text === 'string' ? r.text.slice(0, MAX_TEXT) : '',
    ts: typeof r.ts === 'number' && Number.isFinite(r.ts) ? r.ts : 0,
    unread: typeof r.unread === 'number' && Number.isFinite(r.unread) && r.unread > 0 ? Math.floor(r.unread) : 0,
  };
}

/** The stored preview of `userId`'s lists; null when there is none, it is another user's, or it is damaged. */
export function parseListPreview(raw: string | null, userId: string): ListPreview | null {
  if (!raw) return null;
  try {
    const value = JSON.parse(raw) as Record<string, unknown>;
    if (!value || typeof value !== 'object' || value.userId !== userId) return null;
    const rows = (list: unknown) => (Array.isArray(list) ? list.slice(0, LIST_PREVIEW_ROWS).map(readRow).filter((r): r is PreviewRow => r !== null) : []);
    return { userId, chats: rows(value.chats), groups: rows(value.groups) };
  } catch {
    return null;
  }
}

function pageStorage(): KeyValueStorage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function loadListPreview(userId: string, storage: KeyValueStorage | null = pageStorage()): ListPreview | null {
  try {
    return parseListPreview(storage?.getItem(LIST_PREVIEW_KEY) ?? null, userId);
  } catch {
    return null;
  }
}

/**
 * Writes the preview a moment after the lists change (never while the page
 * is logging out). Returns the unbinder.
 */
export function bindListPreviewSaving(
  client: MatrixClient,
  model: Pick<RoomListModel, 'getSnapshot' | 'subscribe'>,
  { storage = pageStorage(), stopped = () => false }: { storage?: KeyValueStorage | null; stopped?: () => boolean } = {},
): () => void {
  const userId = client.getUserId();
  if (!storage || !userId) return () => undefined;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const save = () => {
    timer = null;
    if (stopped()) return;
    try {
      storage.setItem(LIST_PREVIEW_KEY, JSON.stringify(buildListPreview(userId, model.getSnapshot(), (id) => client.getRoom(id))));
    } catch {
      // Storage full or refused: the next start draws without a preview.
    }
  };
  const unsubscribe = model.subscribe(() => {
    if (!timer) timer = setTimeout(save, SAVE_DELAY_MS);
  });
  if (model.getSnapshot().version > 0) timer = setTimeout(save, SAVE_DELAY_MS);
  return () => {
    unsubscribe();
    if (timer) clearTimeout(timer);
  };
}
