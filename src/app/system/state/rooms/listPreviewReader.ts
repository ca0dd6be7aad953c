// Reading back the picture of the chat lists that the messenger keeps in the
// page's storage (listPreview.ts writes it). The start-up screen draws it from
// the main bundle, before the messenger's code and the Matrix library have
// loaded, so this module imports neither: plain values and storage only.
// Whatever is stored may be damaged or planted; reading it never throws.
import { PANEL_WIDTH_KEY_PREFIX, parseStoredPanelWidth } from '../../../shared/ui/panelWidth';
import { pageStorage } from '../../../shared/utils/pageStorage';
import { NAVIGATION_DEFAULTS, isControlSection } from '../navigation/types';

export const LIST_PREVIEW_KEY = 'veyra_list_preview';
/** Rows kept per list: more than a tall window shows. */
export const LIST_PREVIEW_ROWS = 40;
/** Longest name or message text kept (characters). */
export const PREVIEW_TEXT_MAX = 120;
/** Where the messenger keeps the section it was on (its navigation record). */
export const NAVIGATION_RECORD_KEY = 'veyra-navigation';
/**
 * The messenger's list panel: its name among the stored panel widths and the
 * widths it takes (the messenger's layout module is not loaded this early).
 */
export const LIST_PANEL = { name: 'chat-list', min: 280, max: 600, width: 424 } as const;

export interface PreviewRow {
  roomId: string;
  name: string;
  /** The last message's text, shortened; empty for anything else. */
  text: string;
  /** The last event's time (ms since the epoch), 0 when unknown. */
  ts: number;
  unread: number;
  /** Unread mentions of the user: the badge is drawn as an alert. */
  highlight: number;
  pinned: boolean;
  muted: boolean;
  /** The user's role badge (group list only). */
  role: PreviewRole | null;
  /** A direct chat's partner as last seen; null for groups. */
  presence: PreviewPresence | null;
  /** What the last message was, when its line starts with an icon. */
  icon: PreviewIcon | null;
}

/** The kinds of last message whose line starts with an icon. */
export const PREVIEW_ICON_TYPES = ['image', 'video', 'audio', 'voice', 'file', 'location', 'sticker', 'poll', 'call'] as const;
export type PreviewIcon = (typeof PREVIEW_ICON_TYPES)[number];

export type PreviewPresence = 'online' | 'unavailable' | 'offline';
const PRESENCES: readonly string[] = ['online', 'unavailable', 'offline'] satisfies readonly PreviewPresence[];

export type PreviewRole = 'admin' | 'mod' | 'member';
const ROLES: readonly string[] = ['admin', 'mod', 'member'] satisfies readonly PreviewRole[];

/** The chats list's entry into the archive, drawn above its rows. */
export interface ArchiveEntryPicture {
  /** Its line (the newest archived chat's), empty when it is not kept. */
  text: string;
  ts: number;
  unread: number;
}

export interface ListPreview {
  userId: string;
  chats: PreviewRow[];
  groups: PreviewRow[];
  /** Null without archived chats (and in pictures of older versions). */
  archive: ArchiveEntryPicture | null;
  /** How many invites each list draws above its rows (their places are kept, not their contents). */
  invites: Record<PreviewSection, number>;
  /** Every joined group (the group list's subtitle); null when not kept (pictures of older versions). */
  groupCount: number | null;
}

/** The lists the picture holds. */
export type PreviewSection = 'chats' | 'groups';

/** What the start-up screen draws: the rows of the section the messenger opens on. */
export interface StartupPicture {
  section: PreviewSection;
  rows: PreviewRow[];
}

/** The frame around the rows, as the messenger will lay it out. */
export interface PictureFrame {
  /** The chat list panel's width as the user left it (px). */
  sidebarWidth: number;
  groupCount: number | null;
  archive: ArchiveEntryPicture | null;
  invites: Record<PreviewSection, number>;
  /** The chat the messenger will reopen (its row is drawn selected). */
  selectedRoomId: string | null;
}

export type KeyValueStorage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

/** The latest time a Date can hold: anything beyond cannot be formatted. */
const MAX_TIME = 8.64e15;

const plainText = (value: string) => value.slice(0, PREVIEW_TEXT_MAX);
/** A count as a whole number, 0 for anything else. */
const count = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) && value > 0 ? Math.floor(value) : 0);

function readRow(value: unknown): PreviewRow | null {
  if (!value || typeof value !== 'object') return null;
  const r = value as Record<string, unknown>;
  if (typeof r.roomId !== 'string' || !r.roomId.startsWith('!') || typeof r.name !== 'string') return null;
  return {
    roomId: r.roomId,
    name: plainText(r.name),
    text: typeof r.text === 'string' ? plainText(r.text) : '',
    ts: time(r.ts),
    unread: count(r.unread),
    // Marks older pictures do not have read as absent.
    highlight: count(r.highlight),
    pinned: r.pinned === true,
    muted: r.muted === true,
    role: typeof r.role === 'string' && ROLES.includes(r.role) ? (r.role as PreviewRole) : null,
    presence: typeof r.presence === 'string' && PRESENCES.includes(r.presence) ? (r.presence as PreviewPresence) : null,
    icon: isPreviewIcon(r.icon) ? r.icon : null,
  };
}

export const isPreviewIcon = (value: unknown): value is PreviewIcon => typeof value === 'string' && (PREVIEW_ICON_TYPES as readonly string[]).includes(value);
const time = (value: unknown) => (typeof value === 'number' && value > 0 && value <= MAX_TIME ? value : 0);

function readArchive(value: unknown): ArchiveEntryPicture | null {
  if (!value || typeof value !== 'object') return null;
  const r = value as Record<string, unknown>;
  return { text: typeof r.text === 'string' ? plainText(r.text) : '', ts: time(r.ts), unread: count(r.unread) };
}

function readInvites(value: unknown): Record<PreviewSection, number> {
  const r = value && typeof value === 'object' ? (value as Record<string, unknown>) : {};
  // More than a screen holds would only push the rows out of sight.
  return { chats: Math.min(count(r.chats), LIST_PREVIEW_ROWS), groups: Math.min(count(r.groups), LIST_PREVIEW_ROWS) };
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
    const groupCount = record.groupCount;
    return {
      userId,
      chats: readRows(record.chats),
      groups: readRows(record.groups),
      archive: readArchive(record.archive),
      invites: readInvites(record.invites),
      groupCount: typeof groupCount === 'number' && Number.isSafeInteger(groupCount) && groupCount >= 0 ? groupCount : null,
    };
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

/** The messenger's navigation record as stored, or null when it is missing or damaged. */
function navigationRecord(storage: KeyValueStorage | null): { activeSection?: unknown; selectedRoomId?: unknown } | null {
  try {
    const raw = storage?.getItem(NAVIGATION_RECORD_KEY);
    const record = raw ? (JSON.parse(raw) as { state?: unknown } | null) : null;
    const state = record && typeof record === 'object' ? record.state : null;
    return state && typeof state === 'object' ? (state as { activeSection?: unknown; selectedRoomId?: unknown }) : null;
  } catch {
    return null;
  }
}

/**
 * The section the messenger will open on, read from its navigation record
 * without loading the messenger: its default when there is no record or the
 * record is damaged.
 */
export function storedSection(storage: KeyValueStorage | null = pageStorage()): string {
  const section = navigationRecord(storage)?.activeSection;
  return isControlSection(section) ? section : NAVIGATION_DEFAULTS.activeSection;
}

/** The chat the messenger will reopen, read from the same record (null when none or damaged). */
export function storedRoom(storage: KeyValueStorage | null = pageStorage()): string | null {
  const roomId = navigationRecord(storage)?.selectedRoomId;
  return typeof roomId === 'string' && roomId !== '' ? roomId : null;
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

/**
 * The frame the picture's rows sit in for `userId`: the list panel's stored
 * width (the messenger's own rule for it), the group count its heading shows,
 * the invites and the archive entry above the rows. Never throws; defaults where
 * nothing usable is stored.
 */
export function pictureFrame(userId: string | null | undefined, storage: KeyValueStorage | null = pageStorage()): PictureFrame {
  let raw: string | null = null;
  try {
    raw = storage?.getItem(PANEL_WIDTH_KEY_PREFIX + LIST_PANEL.name) ?? null;
  } catch {
    // Storage refused: the default width.
  }
  const preview = userId ? loadListPreview(userId, storage) : null;
  return {
    sidebarWidth: parseStoredPanelWidth(raw, LIST_PANEL.min, LIST_PANEL.max, LIST_PANEL.width),
    groupCount: preview?.groupCount ?? null,
    archive: preview?.archive ?? null,
    invites: preview?.invites ?? { chats: 0, groups: 0 },
    selectedRoomId: storedRoom(storage),
  };
}
