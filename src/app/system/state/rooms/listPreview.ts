// A small picture of the chat lists kept in the page's storage, so that a
// start with a stored session can draw the lists at once, before the crypto
// engine and the cached sync state are ready (which takes most of a warm
// start). It holds what the first screen of each list shows: names, the last
// message's text and time. The messenger replaces it as soon as it runs.
import { EventType, MsgType, type MatrixClient, type Room } from 'matrix-js-sdk';
import { pageStorage } from '../../../shared/utils/pageStorage';
import { LIST_PREVIEW_KEY, LIST_PREVIEW_ROWS, PREVIEW_TEXT_MAX, type KeyValueStorage, type ListPreview, type PreviewRow } from './listPreviewReader';
import type { RoomListModel, RoomListSnapshot } from './roomListModel';

const SAVE_DELAY_MS = 2000;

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
        text = typeof content.body === 'string' ? content.body.replace(/\s+/g, ' ').slice(0, PREVIEW_TEXT_MAX) : '';
      }
    }
    break;
  }
  return { roomId: room.roomId, name: room.name.slice(0, PREVIEW_TEXT_MAX), text, ts, unread: room.getUnreadNotificationCount() ?? 0 };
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
