import { NotificationCountType } from 'matrix-js-sdk';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { makeClient, makeEvent, makeRoom, messageEvent, setAccountData } from '../../matrix/testing/fixtures';
import { UnreadStore } from '../unread/unreadStore';
import { bindListPreviewSaving, buildListPreview, offerDrawnRows, previewRow, type DrawnRow } from './listPreview';
import { LIST_PREVIEW_KEY, LIST_PREVIEW_ROWS, loadListPreview } from './listPreviewReader';

function memoryStorage() {
  const map = new Map<string, string>();
  return { getItem: (k: string) => map.get(k) ?? null, setItem: (k: string, v: string) => void map.set(k, v), removeItem: (k: string) => void map.delete(k) };
}

const drawn = (roomId: string, extra: Partial<DrawnRow> = {}): DrawnRow => ({ roomId, name: roomId, text: 'hi', ts: 1000, pinned: false, role: null, presence: null, type: 'text', encrypted: false, ...extra });

function fakeModel(groupIds: string[] = [], directIds: string[] = []) {
  const listeners = new Set<() => void>();
  let snapshot = { version: 0, directIds, groupIds, inviteIds: [], directInviteIds: new Set<string>() };
  return {
    getSnapshot: () => snapshot,
    subscribe: (l: () => void) => (listeners.add(l), () => void listeners.delete(l)),
    change: (next: Partial<typeof snapshot>) => {
      snapshot = { ...snapshot, ...next, version: snapshot.version + 1 };
      listeners.forEach((l) => l());
    },
  };
}

describe('list preview', () => {
  afterEach(() => vi.useRealTimers());

  it('of a list not drawn yet: the last message text, nothing for other events, only the rows a screen needs', async () => {
    const client = makeClient();
    const text = await makeRoom(client, { id: '!text:hs', name: 'Text', timeline: [messageEvent('!text:hs', { body: 'first' }), messageEvent('!text:hs', { body: 'line\nbreak  here', ts: 5000 })] });
    const image = await makeRoom(client, {
      id: '!image:hs',
      name: 'Image',
      timeline: [messageEvent('!image:hs', { content: { msgtype: 'm.image', body: 'secret.png' }, ts: 7000 })],
    });
    const encrypted = await makeRoom(client, { id: '!enc:hs', name: 'Encrypted', timeline: [makeEvent({ type: 'm.room.encrypted', roomId: '!enc:hs', content: { ciphertext: 'x' }, ts: 9000 })] });
    expect(previewRow(text)).toMatchObject({ roomId: '!text:hs', name: 'Text', text: 'line break here', ts: 5000, pinned: false, muted: false });
    expect(previewRow(image)).toMatchObject({ text: '', ts: 7000 });
    expect(previewRow(encrypted)).toMatchObject({ text: '', ts: 9000 });

    const ids = Array.from({ length: LIST_PREVIEW_ROWS + 5 }, () => '!text:hs');
    const preview = buildListPreview('@me:hs', { directIds: ['!missing:hs', '!image:hs'], groupIds: ids }, { getRoom: (id) => client.getRoom(id) });
    expect(preview.chats.map((r) => r.roomId)).toEqual(['!image:hs']);
    expect(preview.groups).toHaveLength(LIST_PREVIEW_ROWS);
    expect(preview.groupCount).toBe(ids.length);
  });

  it('of a drawn list: its rows in the drawn order with their marks, never the text of an encrypted message', async () => {
    const client = makeClient();
    const quiet = await makeRoom(client, { id: '!quiet:hs', name: 'Quiet' });
    const busy = await makeRoom(client, { id: '!busy:hs', name: 'Busy' });
    quiet.setUnreadNotificationCount(NotificationCountType.Total, 4);
    busy.setUnreadNotificationCount(NotificationCountType.Total, 9);
    busy.setUnreadNotificationCount(NotificationCountType.Highlight, 1);
    const unread = new UnreadStore();
    // The unread entry wins over the server's counts, as on the row.
    unread.put({ roomId: '!busy:hs', total: 2, highlight: 0 });
    const rows = [
      drawn('!pinned:hs', { pinned: true, text: 'pinned first, though quiet' }),
      drawn('!busy:hs', { name: 'Busy', text: 'secret.pdf', type: 'file', encrypted: true, role: 'admin' }),
      drawn('!quiet:hs', { text: 'a\n  b', presence: 'away on holiday' }),
      drawn('!direct:hs', { presence: 'online', text: 'Photo', type: 'image' }),
      drawn('!odd:hs', { type: 'hologram' }),
      ...Array.from({ length: LIST_PREVIEW_ROWS }, (_, i) => drawn(`!more${i}:hs`)),
    ];
    const preview = buildListPreview(
      '@me:hs',
      // The activity order of the room lists is not what is kept.
      { directIds: [], groupIds: ['!quiet:hs', '!busy:hs', '!pinned:hs'] },
      { getRoom: (id) => client.getRoom(id), drawn: (section) => (section === 'groups' ? { rows, archive: null, invites: 2 } : null), unread, isMuted: (id) => id === '!quiet:hs' },
    );
    expect(preview.groups).toHaveLength(LIST_PREVIEW_ROWS);
    expect(preview.groups.slice(0, 3)).toEqual([
      { roomId: '!pinned:hs', name: '!pinned:hs', text: 'pinned first, though quiet', ts: 1000, unread: 0, highlight: 0, pinned: true, muted: false, role: null, presence: null, icon: null },
      { roomId: '!busy:hs', name: 'Busy', text: '', ts: 1000, unread: 2, highlight: 0, pinned: false, muted: false, role: 'admin', presence: null, icon: null },
      // A presence the dot does not know is drawn as offline.
      { roomId: '!quiet:hs', name: '!quiet:hs', text: 'a b', ts: 1000, unread: 4, highlight: 0, pinned: false, muted: true, role: null, presence: 'offline', icon: null },
    ]);
    expect(preview.groups.slice(3, 5).map((r) => [r.presence, r.text, r.icon])).toEqual([
      ['online', 'Photo', 'image'],
      // A kind of message the line has no icon for.
      [null, 'hi', null],
    ]);
    expect([preview.chats, preview.archive, preview.invites]).toEqual([[], null, { chats: 0, groups: 2 }]);
  });

  it.each<[string, boolean, string]>([
    ['its line as drawn, on one line', false, 'Bob: see you soon'],
    ["no line when it quotes an encrypted chat's message", true, ''],
  ])('keeps the archive entry above the chats: %s', (_, encrypted, text) => {
    const archive = { text: 'Bob:\n  see you soon', ts: 5, unread: 3, encrypted };
    const preview = buildListPreview('@me:hs', { directIds: [], groupIds: [] }, { getRoom: () => null, drawn: (section) => (section === 'chats' ? { rows: [], archive, invites: 0 } : null) });
    expect(preview.archive).toEqual({ text, ts: 5, unread: 3 });
  });

  it('is saved a moment after the lists, their unread counts or their drawing change, with the mute marks, and not once the page is logging out', async () => {
    vi.useFakeTimers();
    const client = makeClient();
    await makeRoom(client, { id: '!g:hs', name: 'Group', timeline: [messageEvent('!g:hs', { body: 'hello' })] });
    await makeRoom(client, { id: '!h:hs', name: 'Hushed' });
    setAccountData(client, 'm.push_rules', { global: { room: [{ rule_id: '!h:hs', actions: ['dont_notify'], enabled: true }] } });
    const model = fakeModel();
    const storage = memoryStorage();
    const unread = new UnreadStore();
    let stopped = false;
    const unbind = bindListPreviewSaving(client, model as never, { storage, stopped: () => stopped, unread });
    const saved = () => loadListPreview('@me:hs', storage)?.groups.map((r) => `${r.name}${r.muted ? ' (muted)' : ''}${r.unread ? ` ${r.unread}` : ''}`);

    model.change({ groupIds: ['!g:hs', '!h:hs'] });
    expect(storage.getItem(LIST_PREVIEW_KEY)).toBeNull();
    vi.advanceTimersByTime(2000);
    expect(saved()).toEqual(['Group', 'Hushed (muted)']);

    unread.put({ roomId: '!g:hs', total: 3, highlight: 0 });
    vi.advanceTimersByTime(2000);
    expect(saved()).toEqual(['Group 3', 'Hushed (muted)']);

    // A pin moves a row without the room lists changing.
    offerDrawnRows('groups', () => ({ rows: [drawn('!h:hs', { name: 'Hushed', pinned: true }), drawn('!g:hs', { name: 'Group' })], archive: null, invites: 0 }));
    vi.advanceTimersByTime(2000);
    expect(saved()).toEqual(['Hushed (muted)', 'Group 3']);

    storage.removeItem(LIST_PREVIEW_KEY);
    stopped = true;
    model.change({});
    vi.advanceTimersByTime(2000);
    expect(storage.getItem(LIST_PREVIEW_KEY)).toBeNull();
    unbind();

    // The next client starts without the last one's drawn lists.
    stopped = false;
    const again = bindListPreviewSaving(client, model as never, { storage, unread: new UnreadStore() });
    model.change({ groupIds: ['!g:hs'] });
    vi.advanceTimersByTime(2000);
    expect(saved()).toEqual(['Group']);
    again();
  });
});
