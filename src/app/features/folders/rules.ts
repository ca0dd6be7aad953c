// Rules of the folder tree: reading the account-data record, the limits, the
// changes (create, edit, delete, move) and the view the sidebar draws. Pure
// functions over plain values; every change returns a new list.
import { isRecord } from '../../shared/utils/values';

export const FOLDERS_EVENT_TYPE = 'io.veyra.local.folders';
export const FOLDERS_RECORD_VERSION = 1;
export const MAX_ROOT_FOLDERS = 10;
/** A root folder is level 1. */
export const MAX_FOLDER_DEPTH = 3;
export const FOLDER_AVATAR_MAX_BYTES = 5 * 1024 * 1024;

export const FOLDER_ICONS = [
  { id: 'folder', label: 'Folder' },
  { id: 'folder-open', label: 'Folder Open' },
  { id: 'briefcase', label: 'Work' },
  { id: 'inbox', label: 'Inbox' },
  { id: 'book', label: 'Book' },
  { id: 'message', label: 'Chat' },
  { id: 'users', label: 'Team' },
  { id: 'home', label: 'Home' },
  { id: 'lightbulb', label: 'Ideas' },
  { id: 'star', label: 'Favorites' },
  { id: 'heart', label: 'Personal' },
  { id: 'lock', label: 'Private' },
  { id: 'globe', label: 'Public' },
  { id: 'gamepad', label: 'Games' },
  { id: 'music', label: 'Music' },
] as const;
export type FolderIconId = (typeof FOLDER_ICONS)[number]['id'];

export const DEFAULT_FOLDER_COLOR = '#34c759';
/** The default colour of older versions: shown as no colour, edited as the current default. */
export const LEGACY_DEFAULT_FOLDER_COLOR = '#3390ec';
export const FOLDER_COLORS = [DEFAULT_FOLDER_COLOR, '#8e8e93', '#5f6b7a', '#6b7280', '#ff9500', '#af52de', '#5ac8fa', '#ff2d55', '#ff3b30'] as const;

export interface Folder {
  id: string;
  name: string;
  icon?: string;
  color?: string;
  avatarUrl?: string;
  parentId: string | null;
  roomIds: string[];
  order: number;
  createdAt: number;
  updatedAt: number;
}

export type FolderRefusal = 'max_depth' | 'max_roots' | 'empty_name' | 'no_parent' | 'into_itself';

export const FOLDER_REFUSAL_TEXT: Record<FolderRefusal, { key: string; values?: Record<string, number> }> = {
  max_depth: { key: 'folders.max_depth', values: { max: MAX_FOLDER_DEPTH } },
  max_roots: { key: 'folders.max_roots', values: { max: MAX_ROOT_FOLDERS } },
  empty_name: { key: 'folders.name_required' },
  no_parent: { key: 'folders.not_found' },
  into_itself: { key: 'folders.move_into_itself' },
};

// ---------------------------------------------------------------------------
// Reading the record (it may come from another device, another version or
// another client altogether: nothing in it is trusted)

export type FoldersRecordRead =
  | { kind: 'none' }
  /** A version this client does not know: kept as it is, never overwritten. */
  | { kind: 'unknown-version'; version: unknown }
  | { kind: 'folders'; updatedAt: number | undefined; folders: Folder[] };

const pick = (raw: Record<string, unknown>, camel: string, snake: string): unknown => (raw[camel] !== undefined ? raw[camel] : raw[snake]);

const finite = (value: unknown): number | undefined => (typeof value === 'number' && Number.isFinite(value) ? value : undefined);

const HEX_COLOR = /^#[0-9a-f]{6}$/i;

/** A colour as the record may hold it: a six-digit hex colour, anything else is dropped. */
export function parseFolderColor(value: unknown): string | undefined {
  return typeof value === 'string' && HEX_COLOR.test(value) ? value.toLowerCase() : undefined;
}

function uniqueStrings(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  const seen = new Set<string>();
  for (const item of value) if (typeof item === 'string' && item !== '') seen.add(item);
  return [...seen];
}

/** One folder of a record, or null when it lacks an id or a name. */
export function parseFolder(raw: unknown, now: number): Folder | null {
  if (!isRecord(raw)) return null;
  const id = raw.id;
  const name = typeof raw.name === 'string' ? raw.name.trim() : '';
  if (typeof id !== 'string' || id === '' || name === '') return null;
  const parentId = pick(raw, 'parentId', 'parent_id');
  const avatarUrl = pick(raw, 'avatarUrl', 'avatar_url');
  const order = finite(raw.order);
  const folder: Folder = {
    id,
    name,
    parentId: typeof parentId === 'string' && parentId !== '' && parentId !== id ? parentId : null,
    roomIds: uniqueStrings(pick(raw, 'roomIds', 'room_ids')),
    order: order === undefined ? 0 : Math.trunc(order),
    createdAt: finite(pick(raw, 'createdAt', 'created_at')) ?? now,
    updatedAt: finite(pick(raw, 'updatedAt', 'updated_at')) ?? now,
  };
  if (typeof raw.icon === 'string' && raw.icon !== '') folder.icon = raw.icon;
  const color = parseFolderColor(raw.color);
  if (color) folder.color = color;
  if (typeof avatarUrl === 'string' && avatarUrl.startsWith('mxc://')) folder.avatarUrl = avatarUrl;
  return folder;
}

/** Reads the folders record in either spelling; a folder id seen twice keeps its first entry. */
export function parseFoldersRecord(raw: unknown, now: number): FoldersRecordRead {
  if (!isRecord(raw) || raw.version === undefined) return { kind: 'none' };
  if (raw.version !== FOLDERS_RECORD_VERSION) return { kind: 'unknown-version', version: raw.version };
  const folders: Folder[] = [];
  const seen = new Set<string>();
  if (Array.isArray(raw.folders)) {
    for (const item of raw.folders) {
      const folder = parseFolder(item, now);
      if (folder && !seen.has(folder.id)) {
        seen.add(folder.id);
        folders.push(folder);
      }
    }
  }
  return { kind: 'folders', updatedAt: finite(pick(raw, 'updatedAt', 'updated_at')), folders };
}

/** The record as this client writes it. */
export function foldersRecord(folders: readonly Folder[], updatedAt: number): Record<string, unknown> {
  return { version: FOLDERS_RECORD_VERSION, updatedAt, folders };
}

// ---------------------------------------------------------------------------
// Tree queries

/** Looks folders up by id and by parent; children come in `order`, ties in record order. */
export class FolderIndex {
  readonly byId = new Map<string, Folder>();
  private readonly children = new Map<string | null, Folder[]>();

  constructor(readonly folders: readonly Folder[]) {
    for (const folder of folders) this.byId.set(folder.id, folder);
    for (const folder of folders) {
      // A folder whose parent is gone is shown at the top, so nothing in the record is out of reach.
      const parent = folder.parentId !== null && this.byId.has(folder.parentId) ? folder.parentId : null;
      let list = this.children.get(parent);
      if (!list) this.children.set(parent, (list = []));
      list.push(folder);
    }
    for (const list of this.children.values()) list.sort((a, b) => a.order - b.order);
  }

  childrenOf(parentId: string | null): readonly Folder[] {
    return this.children.get(parentId) ?? [];
  }

  /** The folders from the root down to `id` (empty for an unknown id). A loop in the record stops the walk. */
  pathTo(id: string): Folder[] {
    const path: Folder[] = [];
    const seen = new Set<string>();
    let current = this.byId.get(id);
    while (current && !seen.has(current.id)) {
      seen.add(current.id);
      path.unshift(current);
      current = current.parentId !== null ? this.byId.get(current.parentId) : undefined;
    }
    return path;
  }

  /** 1 for a root folder; 0 for an unknown id. */
  levelOf(id: string): number {
    return this.pathTo(id).length;
  }

  /** How many levels the folder and its deepest descendant span (1 for a leaf). */
  heightOf(id: string): number {
    let height = 0;
    const walk = (folderId: string, depth: number, seen: Set<string>) => {
      if (seen.has(folderId)) return;
      seen.add(folderId);
      height = Math.max(height, depth);
      for (const child of this.childrenOf(folderId)) walk(child.id, depth + 1, seen);
    };
    if (this.byId.has(id)) walk(id, 1, new Set());
    return height;
  }

  /** The folder and every folder below it. */
  subtreeIds(id: string): Set<string> {
    const ids = new Set<string>();
    const walk = (folderId: string) => {
      if (ids.has(folderId)) return;
      ids.add(folderId);
      for (const child of this.childrenOf(folderId)) walk(child.id);
    };
    if (this.byId.has(id)) walk(id);
    return ids;
  }

  rootCount(): number {
    return this.childrenOf(null).length;
  }

  foldersContaining(roomId: string): Folder[] {
    return this.folders.filter((folder) => folder.roomIds.includes(roomId));
  }
}

/** "Create subfolder" is offered only where a child would still be within the depth limit. */
export function canCreateSubfolder(index: FolderIndex, folderId: string): boolean {
  const level = index.levelOf(folderId);
  return level > 0 && level < MAX_FOLDER_DEPTH;
}

export function canCreateRootFolder(index: FolderIndex): boolean {
  return index.rootCount() < MAX_ROOT_FOLDERS;
}

// ---------------------------------------------------------------------------
// Changes

export type FolderChange = { ok: true; folders: Folder[] } | { ok: false; refusal: FolderRefusal };

export interface NewFolder {
  name: string;
  parentId: string | null;
  icon?: string;
  color?: string;
}

/** "folder_" + creation time + "_" + 7 random base-36 characters. */
export function newFolderId(now: number, random: () => number = Math.random): string {
  let suffix = '';
  for (let i = 0; i < 7; i++) suffix += Math.floor(random() * 36).toString(36);
  return `folder_${now}_${suffix}`;
}

export function createFolder(folders: readonly Folder[], input: NewFolder, now: number, id: string): FolderChange & { id?: string } {
  const name = input.name.trim();
  if (name === '') return { ok: false, refusal: 'empty_name' };
  const index = new FolderIndex(folders);
  if (input.parentId !== null) {
    if (!index.byId.has(input.parentId)) return { ok: false, refusal: 'no_parent' };
    if (index.levelOf(input.parentId) >= MAX_FOLDER_DEPTH) return { ok: false, refusal: 'max_depth' };
  } else if (!canCreateRootFolder(index)) {
    return { ok: false, refusal: 'max_roots' };
  }
  const folder: Folder = {
    id,
    name,
    parentId: input.parentId,
    roomIds: [],
    order: index.childrenOf(input.parentId).length,
    createdAt: now,
    updatedAt: now,
  };
  if (input.icon) folder.icon = input.icon;
  const color = parseFolderColor(input.color);
  if (color) folder.color = color;
  return { ok: true, folders: [...folders, folder], id };
}

export interface FolderEdit {
  name?: string;
  /** Empty string or null clears. */
  icon?: string | null;
  color?: string | null;
  avatarUrl?: string | null;
}

function mapFolder(folders: readonly Folder[], id: string, change: (folder: Folder) => Folder | null): Folder[] | null {
  let changed = false;
  const next = folders.map((folder) => {
    if (folder.id !== id) return folder;
    const updated = change(folder);
    if (!updated) return folder;
    changed = true;
    return updated;
  });
  return changed ? next : null;
}

export function updateFolder(folders: readonly Folder[], id: string, edit: FolderEdit, now: number): Folder[] {
  return (
    mapFolder(folders, id, (folder) => {
      const next: Folder = { ...folder, updatedAt: now };
      if (edit.name !== undefined && edit.name.trim() !== '') next.name = edit.name.trim();
      if (edit.icon !== undefined) {
        if (edit.icon) next.icon = edit.icon;
        else delete next.icon;
      }
      if (edit.color !== undefined) {
        const color = edit.color ? parseFolderColor(edit.color) : undefined;
        if (color) next.color = color;
        else delete next.color;
      }
      if (edit.avatarUrl !== undefined) {
        if (edit.avatarUrl && edit.avatarUrl.startsWith('mxc://')) next.avatarUrl = edit.avatarUrl;
        else delete next.avatarUrl;
      }
      return next;
    }) ?? [...folders]
  );
}

/** Removes the folder and all its descendants; rooms are untouched. */
export function deleteFolder(folders: readonly Folder[], id: string): Folder[] {
  const doomed = new FolderIndex(folders).subtreeIds(id);
  return folders.filter((folder) => !doomed.has(folder.id));
}

export function addRoomToFolder(folders: readonly Folder[], folderId: string, roomId: string, now: number): Folder[] {
  return (
    mapFolder(folders, folderId, (folder) => (folder.roomIds.includes(roomId) ? null : { ...folder, roomIds: [...folder.roomIds, roomId], updatedAt: now })) ?? [
      ...folders,
    ]
  );
}

export function removeRoomFromFolder(folders: readonly Folder[], folderId: string, roomId: string, now: number): Folder[] {
  return (
    mapFolder(folders, folderId, (folder) =>
      folder.roomIds.includes(roomId) ? { ...folder, roomIds: folder.roomIds.filter((id) => id !== roomId), updatedAt: now } : null,
    ) ?? [...folders]
  );
}

/** Moves a chat from one folder to another (dragging it between folders). Nothing changes when the target is unknown. */
export function moveRoomToFolder(folders: readonly Folder[], roomId: string, fromId: string | null, toId: string, now: number): Folder[] {
  if (fromId === toId || !folders.some((folder) => folder.id === toId)) return [...folders];
  const next = fromId ? removeRoomFromFolder(folders, fromId, roomId, now) : folders;
  return addRoomToFolder(next, toId, roomId, now);
}

/**
 * Puts a folder under another one (null: to the top level), as the last of
 * its new siblings. Refused when the folder would sit inside itself, when
 * its subtree would reach below the depth limit, or when the top level is full.
 */
export function moveFolder(folders: readonly Folder[], id: string, newParentId: string | null, now: number): FolderChange {
  const index = new FolderIndex(folders);
  const folder = index.byId.get(id);
  if (!folder) return { ok: false, refusal: 'no_parent' };
  if (newParentId === (folder.parentId !== null && index.byId.has(folder.parentId) ? folder.parentId : null)) return { ok: true, folders: [...folders] };
  if (newParentId !== null) {
    if (!index.byId.has(newParentId)) return { ok: false, refusal: 'no_parent' };
    if (index.subtreeIds(id).has(newParentId)) return { ok: false, refusal: 'into_itself' };
    if (index.levelOf(newParentId) + index.heightOf(id) > MAX_FOLDER_DEPTH) return { ok: false, refusal: 'max_depth' };
  } else if (!canCreateRootFolder(index)) {
    return { ok: false, refusal: 'max_roots' };
  }
  const order = index.childrenOf(newParentId).length;
  return { ok: true, folders: folders.map((f) => (f.id === id ? { ...f, parentId: newParentId, order, updatedAt: now } : f)) };
}

// ---------------------------------------------------------------------------
// The sidebar's view

export type FolderViewRow =
  | {
      kind: 'folder';
      key: string;
      folder: Folder;
      level: number;
      expandable: boolean;
      expanded: boolean;
      /** Every room id of the folder, known to the client or not. */
      chatCount: number;
    }
  | { kind: 'room'; key: string; roomId: string; folderId: string; level: number };

export interface FolderViewInput {
  index: FolderIndex;
  expanded: ReadonlySet<string>;
  /** Filters the root folders by name (case-insensitive); children are not searched. */
  searchText: string;
  /** Last activity of each room the client knows; rooms it does not know are counted but not listed. */
  activityOf: (roomId: string) => number | undefined;
}

/**
 * The rows of the folder tree, top to bottom: each folder, then (when
 * expanded) its child folders and its rooms, newest activity first.
 */
export function buildFolderView({ index, expanded, searchText, activityOf }: FolderViewInput): FolderViewRow[] {
  const rows: FolderViewRow[] = [];
  const query = searchText.trim().toLowerCase();
  // A room may sit in several folders; its activity is read once per build.
  const activityCache = new Map<string, number | undefined>();
  const activity = (roomId: string): number | undefined => {
    if (activityCache.has(roomId)) return activityCache.get(roomId);
    const ts = activityOf(roomId);
    activityCache.set(roomId, ts);
    return ts;
  };
  const seen = new Set<string>();
  const visit = (folder: Folder, level: number) => {
    if (seen.has(folder.id)) return;
    seen.add(folder.id);
    const children = index.childrenOf(folder.id);
    const isExpanded = expanded.has(folder.id);
    rows.push({
      kind: 'folder',
      key: `folder:${folder.id}`,
      folder,
      level,
      expandable: children.length > 0 || folder.roomIds.length > 0,
      expanded: isExpanded,
      chatCount: folder.roomIds.length,
    });
    if (!isExpanded) return;
    for (const child of children) visit(child, level + 1);
    const known: string[] = [];
    for (const roomId of folder.roomIds) if (activity(roomId) !== undefined) known.push(roomId);
    if (known.length > 1) known.sort((a, b) => (activity(b) as number) - (activity(a) as number));
    for (const roomId of known) rows.push({ kind: 'room', key: `room:${folder.id}:${roomId}`, roomId, folderId: folder.id, level: level + 1 });
  };
  for (const root of index.childrenOf(null)) {
    if (query !== '' && !root.name.toLowerCase().includes(query)) continue;
    visit(root, 1);
  }
  return rows;
}

/** Left padding of a folder row: 12 px plus 16 px per level below the top. */
export function folderRowIndent(level: number): number {
  return 12 + 16 * (level - 1);
}

/** Left padding of a room row inside a folder of `folderLevel`. */
export function roomRowIndent(folderLevel: number): number {
  return (folderLevel + 1) * 16 + 8;
}

/** The colour a folder shows: none for the old default, else its own. */
export function displayFolderColor(color: string | undefined): string | undefined {
  if (!color || color.toLowerCase() === LEGACY_DEFAULT_FOLDER_COLOR) return undefined;
  return parseFolderColor(color);
}

/** The colour the edit panel starts from. */
export function editableFolderColor(color: string | undefined): string {
  if (!color || color.toLowerCase() === LEGACY_DEFAULT_FOLDER_COLOR) return DEFAULT_FOLDER_COLOR;
  return parseFolderColor(color) ?? DEFAULT_FOLDER_COLOR;
}

export type AvatarFileProblem = 'not_image' | 'too_large';

/** Checks a picked folder picture before it is uploaded. */
export function checkFolderAvatarFile(file: { type: string; size: number }): AvatarFileProblem | null {
  if (!file.type.startsWith('image/')) return 'not_image';
  if (file.size > FOLDER_AVATAR_MAX_BYTES) return 'too_large';
  return null;
}

/** The changes "Save" sends: only what differs from the folder as it is. */
export function folderEditChanges(
  folder: Folder,
  form: { name: string; icon: string; color: string; avatarUrl: string },
  mode: 'rename' | 'style' | 'both',
): FolderEdit {
  const edit: FolderEdit = {};
  const name = form.name.trim();
  if (mode !== 'style' && name !== '' && name !== folder.name) edit.name = name;
  if (mode !== 'rename') {
    if (form.icon !== (folder.icon ?? '')) edit.icon = form.icon === '' ? null : form.icon;
    if (form.color !== editableFolderColor(folder.color)) edit.color = form.color;
    if (form.avatarUrl !== (folder.avatarUrl ?? '')) edit.avatarUrl = form.avatarUrl === '' ? null : form.avatarUrl;
  }
  return edit;
}
