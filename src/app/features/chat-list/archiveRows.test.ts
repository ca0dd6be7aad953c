import { describe, expect, it } from 'vitest';
import { neighbourPinnedRow, pinnedDropIndex } from './pinnedRows';
import { archiveEntryItem, archivedRoomIds, type ChatListItem } from './useChatListItems';

describe('archive rows of the chats list', () => {
  const snapshot = { directIds: ['!d1', '!d2'], groupIds: ['!g1', '!g2'] };

  it.each([
    { name: 'nothing archived', kind: 'chats' as const, view: false, archived: [], entry: null },
    { name: 'an archived group counts', kind: 'chats' as const, view: false, archived: ['!g2', '!gone'], entry: ['!g2'] },
    { name: 'not inside the archive view', kind: 'chats' as const, view: true, archived: ['!d1'], entry: null },
    { name: 'never in the group list', kind: 'groups' as const, view: false, archived: ['!g1'], entry: null },
  ])('entry: $name', ({ kind, view, archived, entry }) => {
    const item = archiveEntryItem(snapshot, kind, view, new Set(archived));
    expect(item && item.kind === 'archive' ? item.roomIds : null).toEqual(entry);
  });

  it('the archive view lists archived direct chats and groups together, newest first', () => {
    const activity: Record<string, number> = { '!d1': 50, '!d2': 10, '!g1': 40, '!g2': 5 };
    expect(archivedRoomIds(snapshot.directIds, snapshot.groupIds, new Set(['!d1', '!d2', '!g1']), (id) => activity[id])).toEqual(['!d1', '!g1', '!d2']);
  });
});

describe('moving pinned rows', () => {
  it.each([
    { pinned: ['!a', '!b', '!c'], dragged: '!a', target: '!c', index: 2 },
    { pinned: ['!a', '!b', '!c'], dragged: '!c', target: '!a', index: 0 },
    { pinned: ['!a', '!b'], dragged: '!a', target: '!a', index: null },
    { pinned: ['!a', '!b'], dragged: '!x', target: '!a', index: null },
    { pinned: ['!a', '!b'], dragged: '!a', target: '!x', index: null },
  ])('$dragged dropped on $target of $pinned takes place $index', ({ pinned, dragged, target, index }) => {
    expect(pinnedDropIndex(pinned, dragged, target)).toBe(index);
  });

  it('Alt+arrows move to the neighbouring pinned row shown, never past the last pin', () => {
    const items: ChatListItem[] = [
      { kind: 'room', roomId: '!a', key: '!a', pinned: true },
      { kind: 'room', roomId: '!b', key: '!b', pinned: true },
      { kind: 'room', roomId: '!c', key: '!c', pinned: false },
    ];
    expect([neighbourPinnedRow(items, '!a', 1), neighbourPinnedRow(items, '!b', 1), neighbourPinnedRow(items, '!a', -1), neighbourPinnedRow(items, '!c', -1)]).toEqual(['!b', null, null, null]);
  });
});
