import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { createArchiveStore } from './store';
import {
  archiveRoom,
  parseArchiveRecord,
  pinArchivedRoom,
  pinRoom,
  reorderPinnedRoom,
  togglePin,
  unarchiveRoom,
  type ArchiveLists,
} from './rules';

const lists = (archived: string[], pinned: string[], archivedPinned: string[] = []): ArchiveLists => ({
  archivedRoomIds: archived,
  pinnedRoomIds: pinned,
  archivedPinnedRoomIds: archivedPinned,
});

describe('archive list operations', () => {
  it.each([
    { name: 'archiving a pinned room unpins it', op: (l: ArchiveLists) => archiveRoom(l, '!a'), from: lists([], ['!a', '!b']), to: lists(['!a'], ['!b']) },
    { name: 'archiving twice keeps one entry', op: (l: ArchiveLists) => archiveRoom(l, '!a'), from: lists(['!a'], []), to: lists(['!a'], []) },
    { name: 'unarchiving drops it from the archive pins', op: (l: ArchiveLists) => unarchiveRoom(l, '!a'), from: lists(['!a'], [], ['!a']), to: lists([], [], []) },
    { name: 'pinning an archived room is refused', op: (l: ArchiveLists) => pinRoom(l, '!a'), from: lists(['!a'], []), to: lists(['!a'], []) },
    { name: 'the archive pins take archived rooms only', op: (l: ArchiveLists) => pinArchivedRoom(l, '!b'), from: lists(['!a'], []), to: lists(['!a'], []) },
    { name: 'the menu pins an archived room in the archive', op: (l: ArchiveLists) => togglePin(l, '!a'), from: lists(['!a'], []), to: lists(['!a'], [], ['!a']) },
    { name: 'the menu unpins a pinned room', op: (l: ArchiveLists) => togglePin(l, '!b'), from: lists([], ['!a', '!b']), to: lists([], ['!a']) },
  ])('$name', ({ op, from, to }) => {
    expect(op(from)).toEqual(to);
  });

  it.each([
    { index: 0, order: ['!c', '!a', '!b', '!d'] },
    { index: 1, order: ['!a', '!c', '!b', '!d'] },
    { index: 3, order: ['!a', '!b', '!d', '!c'] },
    { index: 99, order: ['!a', '!b', '!d', '!c'] },
    { index: -5, order: ['!c', '!a', '!b', '!d'] },
  ])('dragging the third pinned room to place $index', ({ index, order }) => {
    expect(reorderPinnedRoom(lists([], ['!a', '!b', '!c', '!d']), '!c', index).pinnedRoomIds).toEqual(order);
  });

  it('reordering a room that is not pinned changes nothing', () => {
    const before = lists([], ['!a']);
    expect(reorderPinnedRoom(before, '!x', 0)).toBe(before);
  });
});

describe('reading the archive record', () => {
  it('reads snake-case spellings as the camel-case ones; camel-case wins when both exist', () => {
    const camel = { version: 1, archivedRoomIds: ['!a'], pinnedRoomIds: ['!b', '!c'], archivedPinnedRoomIds: ['!a'], updatedAt: 7 };
    const snake = { version: 1, archived_room_ids: ['!a'], pinned_room_ids: ['!b', '!c'], archived_pinned_ids: ['!a'], updated_at: 7 };
    expect(parseArchiveRecord(snake)).toEqual(parseArchiveRecord(camel));
    expect(parseArchiveRecord({ ...snake, pinnedRoomIds: ['!z'] })).toMatchObject({ lists: { pinnedRoomIds: ['!z'] } });
  });

  it.each([
    { raw: null, kind: 'none' },
    { raw: 'archive', kind: 'none' },
    { raw: {}, kind: 'none' },
    { raw: { version: 3, archivedRoomIds: ['!a'] }, kind: 'unknown-version' },
  ])('$raw reads as $kind', ({ raw, kind }) => {
    expect(parseArchiveRecord(raw).kind).toBe(kind);
  });

  it('never throws and yields lists of distinct strings, whatever is stored', () => {
    const anyValue = fc.anything({ withNullPrototype: true });
    const list = fc.oneof(fc.array(fc.oneof(fc.string(), anyValue)), anyValue);
    const record = fc.oneof(
      anyValue,
      fc.record(
        { version: fc.oneof(fc.constant(1), anyValue), archivedRoomIds: list, archived_room_ids: list, pinnedRoomIds: list, pinned_room_ids: list, archived_pinned_ids: list, updatedAt: anyValue },
        { requiredKeys: [] },
      ),
    );
    fc.assert(
      fc.property(record, (raw) => {
        const read = parseArchiveRecord(raw);
        if (read.kind !== 'lists') return;
        for (const ids of Object.values(read.lists)) {
          expect(ids.every((id: unknown) => typeof id === 'string' && id !== '')).toBe(true);
          expect(new Set(ids).size).toBe(ids.length);
        }
        expect(read.updatedAt === undefined || Number.isFinite(read.updatedAt)).toBe(true);
      }),
      { numRuns: 300 },
    );
  });
});

describe('archive store', () => {
  it('refuses changes until the record was read, and keeps a record of a newer version read-only', () => {
    const store = createArchiveStore({ now: () => 10 });
    expect(store.getState().archiveRoom('!a')).toBe(false);
    expect(store.getState().lastLocalChangeAt).toBe(0);

    store.getState().loadFromAccountData({ version: 2, somethingNew: true });
    expect(store.getState()).toMatchObject({ isLoaded: true, newerVersion: true, lists: { archivedRoomIds: [] } });
    expect(store.getState().archiveRoom('!a')).toBe(false);

    store.getState().loadFromAccountData(null);
    expect(store.getState().archiveRoom('!a')).toBe(true);
    expect(store.getState().toAccountData()).toEqual({ version: 1, archivedRoomIds: ['!a'], pinnedRoomIds: [], archivedPinnedRoomIds: [], updatedAt: 10 });
  });

  it('ignores an echo older than the latest local change', () => {
    let now = 100;
    const store = createArchiveStore({ now: () => now });
    store.getState().loadFromAccountData({ version: 1, archivedRoomIds: [], updatedAt: 50 });
    store.getState().archiveRoom('!a');
    store.getState().loadFromAccountData({ version: 1, archivedRoomIds: [], updatedAt: 60 });
    expect(store.getState().lists.archivedRoomIds).toEqual(['!a']);
    now = 200;
    store.getState().loadFromAccountData({ version: 1, archivedRoomIds: ['!b'], updatedAt: 150 });
    expect(store.getState().lists.archivedRoomIds).toEqual(['!b']);
  });
});
