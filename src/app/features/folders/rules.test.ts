import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import {
  FolderIndex,
  buildFolderView,
  canCreateSubfolder,
  createFolder,
  deleteFolder,
  displayFolderColor,
  editableFolderColor,
  folderEditChanges,
  checkFolderAvatarFile,
  moveFolder,
  moveRoomToFolder,
  newFolderId,
  parseFoldersRecord,
  updateFolder,
  type Folder,
} from './rules';

const NOW = 1_700_000_000_000;

function folder(id: string, parentId: string | null = null, extra: Partial<Folder> = {}): Folder {
  return { id, name: id.toUpperCase(), parentId, roomIds: [], order: 0, createdAt: 1, updatedAt: 1, ...extra };
}

/** a → b → c (three levels) and a second root r. */
const chain = [folder('a'), folder('b', 'a'), folder('c', 'b'), folder('r', null, { order: 1 })];

describe('folder limits', () => {
  it.each([
    { name: 'a root folder while fewer than 10 exist', folders: chain, parentId: null, refusal: undefined },
    { name: 'a level-3 folder under a level-2 one', folders: chain, parentId: 'b', refusal: undefined },
    { name: 'a 4th level', folders: chain, parentId: 'c', refusal: 'max_depth' },
    { name: 'an 11th root folder', folders: Array.from({ length: 10 }, (_, i) => folder(`f${i}`)), parentId: null, refusal: 'max_roots' },
    { name: 'a subfolder under a parent that is gone', folders: chain, parentId: 'zzz', refusal: 'no_parent' },
  ])('$name', ({ folders, parentId, refusal }) => {
    const result = createFolder(folders, { name: '  New  ', parentId }, NOW, 'folder_new');
    if (refusal) {
      expect(result).toEqual({ ok: false, refusal });
      return;
    }
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    const created = result.folders.find((f) => f.id === 'folder_new')!;
    expect(created).toMatchObject({ name: 'New', parentId, roomIds: [], order: new FolderIndex(folders).childrenOf(parentId).length, createdAt: NOW });
  });

  it('refuses a blank name', () => {
    expect(createFolder(chain, { name: '   ', parentId: null }, NOW, 'x')).toEqual({ ok: false, refusal: 'empty_name' });
  });

  it('offers "Create subfolder" on levels 1 and 2 only', () => {
    const index = new FolderIndex(chain);
    expect(['a', 'b', 'c', 'gone'].map((id) => canCreateSubfolder(index, id))).toEqual([true, true, false, false]);
  });

  it('makes ids of the form folder_<time>_<7 base-36 characters>', () => {
    expect(newFolderId(NOW, () => 0.999)).toBe(`folder_${NOW}_zzzzzzz`);
    expect(newFolderId(NOW)).toMatch(new RegExp(`^folder_${NOW}_[0-9a-z]{7}$`));
  });
});

describe('folder changes', () => {
  it('deleting a folder removes its whole subtree and nothing else', () => {
    expect(deleteFolder(chain, 'b').map((f) => f.id)).toEqual(['a', 'r']);
    expect(deleteFolder(chain, 'a').map((f) => f.id)).toEqual(['r']);
  });

  it.each([
    { name: 'a leaf under another root', id: 'c', to: 'r', result: { ok: true, parentId: 'r' } },
    { name: 'a two-level subtree under a root', id: 'b', to: 'r', result: { ok: true, parentId: 'r' } },
    { name: 'a two-level subtree under a level-2 folder', id: 'b', to: 's', result: { ok: false, refusal: 'max_depth' } },
    { name: 'a folder into its own descendant', id: 'a', to: 'c', result: { ok: false, refusal: 'into_itself' } },
    { name: 'a three-level subtree under a root', id: 'a', to: 'r', result: { ok: false, refusal: 'max_depth' } },
    { name: 'a subfolder to the top level', id: 'c', to: null, result: { ok: true, parentId: null } },
  ])('moving $name', ({ id, to, result }) => {
    const moved = moveFolder([...chain, folder('s', 'r')], id, to, NOW);
    if (!result.ok) {
      expect(moved).toEqual({ ok: false, refusal: result.refusal });
      return;
    }
    expect(moved.ok).toBe(true);
    if (moved.ok) expect(moved.folders.find((f) => f.id === id)).toMatchObject({ parentId: result.parentId, updatedAt: NOW });
  });

  it('refuses to move a folder to a full top level', () => {
    const full = [...Array.from({ length: 10 }, (_, i) => folder(`f${i}`)), folder('child', 'f0')];
    expect(moveFolder(full, 'child', null, NOW)).toEqual({ ok: false, refusal: 'max_roots' });
  });

  it('moves a chat from one folder to another, keeping it once and stamping both', () => {
    const folders = [folder('x', null, { roomIds: ['!1', '!2'] }), folder('y', null, { roomIds: ['!3'] })];
    const moved = moveRoomToFolder(folders, '!1', 'x', 'y', NOW);
    expect(moved.map((f) => f.roomIds)).toEqual([['!2'], ['!3', '!1']]);
    expect(moved.map((f) => f.updatedAt)).toEqual([NOW, NOW]);
    expect(moveRoomToFolder(moved, '!1', 'x', 'y', NOW + 1).map((f) => f.roomIds)).toEqual([['!2'], ['!3', '!1']]);
    expect(moveRoomToFolder(folders, '!1', 'x', 'gone', NOW)).toEqual(folders);
  });

  it('edits only what is given; empty values clear; a colour that is not hex is dropped', () => {
    const base = [folder('x', null, { icon: 'star', color: '#ff9500', avatarUrl: 'mxc://hs/a' })];
    expect(updateFolder(base, 'x', { name: ' Work ' }, NOW)[0]).toMatchObject({ name: 'Work', icon: 'star', color: '#ff9500', updatedAt: NOW });
    const cleared = updateFolder(base, 'x', { icon: null, avatarUrl: '', color: 'red;background:url(x)' }, NOW)[0];
    expect(cleared.icon).toBeUndefined();
    expect(cleared.avatarUrl).toBeUndefined();
    expect(cleared.color).toBeUndefined();
    expect(updateFolder(base, 'x', { avatarUrl: 'https://evil.example/a.png' }, NOW)[0].avatarUrl).toBeUndefined();
  });

  it('"Save" sends only the fields that changed, by mode', () => {
    const current = folder('x', null, { name: 'Work', icon: 'star', color: '#3390ec' });
    const form = { name: 'Work', icon: 'star', color: '#34c759', avatarUrl: '' };
    expect(folderEditChanges(current, form, 'both')).toEqual({});
    expect(folderEditChanges(current, { ...form, name: 'Jobs', icon: '' }, 'rename')).toEqual({ name: 'Jobs' });
    expect(folderEditChanges(current, { ...form, name: 'Jobs', icon: '', color: '#ff3b30' }, 'style')).toEqual({ icon: null, color: '#ff3b30' });
    expect(folderEditChanges(current, { ...form, name: '   ' }, 'both')).toEqual({});
  });

  it('shows the old default colour as none and edits it as the new default', () => {
    expect([displayFolderColor('#3390EC'), displayFolderColor('#ff9500'), displayFolderColor('bogus')]).toEqual([undefined, '#ff9500', undefined]);
    expect([editableFolderColor('#3390ec'), editableFolderColor(undefined), editableFolderColor('#af52de')]).toEqual(['#34c759', '#34c759', '#af52de']);
  });

  it.each([
    { file: { type: 'image/png', size: 5 * 1024 * 1024 }, problem: null },
    { file: { type: 'image/png', size: 5 * 1024 * 1024 + 1 }, problem: 'too_large' },
    { file: { type: 'application/pdf', size: 10 }, problem: 'not_image' },
  ])('a picked picture of $file.type and $file.size bytes: $problem', ({ file, problem }) => {
    expect(checkFolderAvatarFile(file)).toBe(problem);
  });
});

describe('reading the folders record', () => {
  const camel = {
    version: 1,
    updatedAt: 50,
    folders: [
      { id: 'a', name: 'Work', icon: 'briefcase', color: '#FF9500', avatarUrl: 'mxc://hs/x', parentId: null, roomIds: ['!1', '!1', '!2'], order: 2, createdAt: 5, updatedAt: 6 },
      { id: 'b', name: 'Sub', parentId: 'a', roomIds: [], order: 0, createdAt: 7, updatedAt: 8 },
    ],
  };
  const snake = {
    version: 1,
    updated_at: 50,
    folders: [
      { id: 'a', name: 'Work', icon: 'briefcase', color: '#FF9500', avatar_url: 'mxc://hs/x', parent_id: null, room_ids: ['!1', '!2'], order: 2, created_at: 5, updated_at: 6 },
      { id: 'b', name: 'Sub', parent_id: 'a', room_ids: [], order: 0, created_at: 7, updated_at: 8 },
    ],
  };

  it('reads snake_case field names as their camel-case form, duplicates dropped', () => {
    expect(parseFoldersRecord(snake, NOW)).toEqual(parseFoldersRecord(camel, NOW));
    const read = parseFoldersRecord(camel, NOW);
    expect(read.kind === 'folders' && read.folders[0]).toMatchObject({ roomIds: ['!1', '!2'], color: '#ff9500' });
  });

  it('the camel-case spelling wins when both exist', () => {
    const read = parseFoldersRecord({ version: 1, updatedAt: 9, updated_at: 1, folders: [{ id: 'a', name: 'A', roomIds: ['!c'], room_ids: ['!s'] }] }, NOW);
    expect(read).toMatchObject({ updatedAt: 9, folders: [{ roomIds: ['!c'] }] });
  });

  it.each([
    { name: 'not an object', raw: [1, 2], kind: 'none' },
    { name: 'no version', raw: { folders: [] }, kind: 'none' },
    { name: 'a newer version', raw: { version: 2, folders: [{ id: 'a', name: 'A' }] }, kind: 'unknown-version' },
    { name: 'a version written as text', raw: { version: '1', folders: [] }, kind: 'unknown-version' },
  ])('$name reads as $kind', ({ raw, kind }) => {
    expect(parseFoldersRecord(raw, NOW).kind).toBe(kind);
  });

  it('fills missing values and drops folders without id or name', () => {
    const read = parseFoldersRecord({ version: 1, folders: [{ id: 'a', name: 'A' }, { id: 'b' }, { name: 'C' }, 'x', null, { id: 'a', name: 'again' }] }, NOW);
    expect(read).toEqual({ kind: 'folders', updatedAt: undefined, folders: [{ id: 'a', name: 'A', parentId: null, roomIds: [], order: 0, createdAt: NOW, updatedAt: NOW }] });
  });

  it('never throws and yields only well-formed folders, whatever another device wrote', () => {
    const anyValue = fc.anything({ withNullPrototype: true, withObjectString: true });
    const folderLike = fc.record(
      {
        id: fc.oneof(fc.string(), anyValue),
        name: fc.oneof(fc.string(), anyValue),
        parentId: anyValue,
        parent_id: fc.oneof(fc.string(), anyValue),
        roomIds: fc.oneof(fc.array(fc.oneof(fc.string(), anyValue)), anyValue),
        room_ids: anyValue,
        order: anyValue,
        color: fc.oneof(fc.constantFrom('#34c759', 'red', '#ABCDEF'), anyValue),
        icon: anyValue,
        avatarUrl: fc.oneof(fc.constantFrom('mxc://hs/a', 'javascript:alert(1)'), anyValue),
        createdAt: anyValue,
      },
      { requiredKeys: [] },
    );
    const record = fc.oneof(
      anyValue,
      fc.record({ version: fc.oneof(fc.constant(1), anyValue), updatedAt: anyValue, updated_at: anyValue, folders: fc.oneof(fc.array(folderLike), anyValue) }, { requiredKeys: [] }),
    );
    fc.assert(
      fc.property(record, (raw) => {
        const read = parseFoldersRecord(raw, NOW);
        if (read.kind !== 'folders') return;
        const ids = new Set<string>();
        for (const f of read.folders) {
          expect(typeof f.id).toBe('string');
          expect(f.name.trim()).not.toBe('');
          expect(ids.has(f.id)).toBe(false);
          ids.add(f.id);
          expect(f.parentId === null || typeof f.parentId === 'string').toBe(true);
          expect(new Set(f.roomIds).size).toBe(f.roomIds.length);
          expect(f.roomIds.every((id) => typeof id === 'string')).toBe(true);
          expect(Number.isInteger(f.order)).toBe(true);
          if (f.color !== undefined) expect(f.color).toMatch(/^#[0-9a-f]{6}$/);
          if (f.avatarUrl !== undefined) expect(f.avatarUrl.startsWith('mxc://')).toBe(true);
        }
        // The view of whatever was read can always be built, loops and orphans included.
        const index = new FolderIndex(read.folders);
        buildFolderView({ index, expanded: new Set(ids), searchText: '', activityOf: () => 1 });
      }),
      { numRuns: 300 },
    );
  });
});

describe('the folder view', () => {
  const folders = [
    folder('a', null, { name: 'Work', roomIds: ['!old', '!new', '!unknown'] }),
    folder('b', 'a', { name: 'Team', order: 1 }),
    folder('c', 'a', { name: 'Alpha', order: 0 }),
    folder('r', null, { name: 'Home', order: 1 }),
  ];
  const activity: Record<string, number> = { '!old': 1, '!new': 2 };
  const view = (expanded: string[], searchText = '') =>
    buildFolderView({ index: new FolderIndex(folders), expanded: new Set(expanded), searchText, activityOf: (id) => activity[id] }).map((row) =>
      row.kind === 'folder' ? `${'  '.repeat(row.level - 1)}${row.folder.name} (${row.chatCount})` : `${'  '.repeat(row.level - 1)}- ${row.roomId}`,
    );

  it('lists child folders in order, then the known rooms newest first; unknown rooms only count', () => {
    expect(view([])).toEqual(['Work (3)', 'Home (0)']);
    expect(view(['a'])).toEqual(['Work (3)', '  Alpha (0)', '  Team (0)', '  - !new', '  - !old', 'Home (0)']);
  });

  it('searches root folders by name, case-insensitively, without searching children', () => {
    expect(view([], 'WOR')).toEqual(['Work (3)']);
    expect(view([], 'alpha')).toEqual([]);
  });

  it('shows a folder whose parent is gone at the top, and survives a loop in the record', () => {
    const odd = [folder('x', 'gone'), folder('p', 'q'), folder('q', 'p')];
    const rows = buildFolderView({ index: new FolderIndex(odd), expanded: new Set(['x', 'p', 'q']), searchText: '', activityOf: () => 0 });
    expect(rows.map((r) => r.key)).toEqual(['folder:x']);
    expect(new FolderIndex(odd).levelOf('p')).toBe(2);
  });
});
