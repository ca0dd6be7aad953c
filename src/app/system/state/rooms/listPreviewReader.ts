// Reading back the picture of the chat lists that the messenger keeps in the
// page's storage (listPreview.ts writes it). The start-up screen draws it from
// the main bundle, before the messenger's code and the Matrix library have
// loaded, so this module imports neither: plain values and storage only.
// Whatever is stored may be damaged or planted; reading it never throws.
import { pageStorage } from '../../../shared/utils/pageStorage';
import { NAVIGATION_DEFAULTS, isControlSection } from '../navigation/types';

export const LIST_PREVIEW_KEY = 'veyra_list_preview';
/** Rows kept per list: more than a tall window shows. */
export const LIST_PREVIEW_ROWS = 40;
/** Longest name or message text kept (characters). */
export const PREVIEW_TEXT_MAX = 120;
/** Where the messenger keeps the section it was on (its navigation record). */
export const NAVIGATION_RECORD_KEY = 'veyra-navigation';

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

/** The lists the picture holds. */
export type PreviewSection = 'chats' | 'groups';

/** What the start-up screen draws: the rows of the section the messenger opens on. */
export interface StartupPicture {
  section: PreviewSection;
  rows: PreviewRow[];
}

export type KeyValueStorage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

/** The latest time a Date can hold: anything beyond cannot be formatted. */
const MAX_TIME = 8.64e15;

const plainText = (value: string) => value.slice(0, PREVIEW_TEXT_MAX);

function readRow(value: unknown): PreviewRow | null {
  if (!value || typeof value !== 'object') return null;
  const r = value as Record<string, unknown>;
  if (typeof r.roomId !== 'string' || !r.roomId.startsWith('!') || typeof r.name !== 'string') return null;
  return {
    roomId: r.roomId,
    name: plainText(r.name),
    text: typeof r.text === 'string' ? plainText(r.text) : '',
    ts: typeof r.ts === 'number' && r.ts > 0 && r.ts <= MAX_TIME ? r.ts : 0,
    unread: typeof r.unread === 'number' && Number.isFinite(r.unread) && r.unread > 0 ? Math.floor(r.unread) : 0,
  };
}

function readRows(list: unknown): PreviewRow[] {
  if (!Array.isArray(list)) return [];
  const rows: PreviewRow[] = [];
  const seen = new Set<string>();
  for (const item of list.slice(0, LIST_PREVIEW_ROWS)) {
    const row = readRow(item);
    // Rows are keyed by room: a room listed twice is drawn once.
    if (row && !seen.has(row.roomId)) {
      seen.add(row.roomId);
      rows.push(row);
    }
  }
  return rows;
}

/** The stored preview of `userId`'s lists; null when there is none, it is another user's, or it is damaged. */
export function parseListPreview(raw: string | null, userId: string): ListPreview | null {
  if (!raw || !userId) return null;
  try {
    const value = JSON.parse(raw) as unknown;
    if (!value || typeof value !== 'object' || Array.isArray(value)) return null;
    const record = value as Record<string, unknown>;
    if (record.userId !== userId) return null;
    return { userId, chats: readRows(record.chats), groups: readRows(record.groups) };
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

/** The rows to draw for the section the messenger will open on, or null when the preview has none for it. */
export function previewRows(preview: ListPreview | null, section: string): PreviewRow[] | null {
  if (!preview || (section !== 'chats' && section !== 'groups')) return null;
  const rows = preview[section];
  return rows.length ? rows : null;
}

/**
 * The section the messenger will open on, read from its navigation record
 * without loading the messenger: its default when there is no record or the
 * record is damaged.
 */
export function storedSection(storage: KeyValueStorage | null = pageStorage()): string {
  try {
    const raw = storage?.getItem(NAVIGATION_RECORD_KEY);
    const record = raw ? (JSON.parse(raw) as { state?: { activeSection?: unknown } } | null) : null;
    const section = record && typeof record === 'object' ? record.state?.activeSection : undefined;
    return isControlSection(section) ? section : NAVIGATION_DEFAULTS.activeSection;
  } catch {
    return NAVIGATION_DEFAULTS.activeSection;
  }
}

/**
 * The picture the start-up screen draws for the stored session's user in
 * `section`; null when nothing fits (no session, another user's picture, an
 * empty list, a section without a list).
 */
export function startupPicture(userId: string | null | undefined, section: string, storage: KeyValueStorage | null = pageStorage()): StartupPicture | null {
  if (!userId) return null;
  const rows = previewRows(loadListPreview(userId, storage), section);
  return rows ? { section: section as PreviewSection, rows } : null;
}
