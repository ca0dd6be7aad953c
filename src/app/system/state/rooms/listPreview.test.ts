import { describe, expect, it, vi } from 'vitest';
import { makeClient, makeEvent, makeRoom, messageEvent } from '../../matrix/testing/fixtures';
import { bindListPreviewSaving, buildListPreview, previewRow } from './listPreview';
import { LIST_PREVIEW_KEY, LIST_PREVIEW_ROWS, loadListPreview } from './listPreviewReader';

function memoryStorage() {
  const map = new Map<string, string>();
  return { getItem: (k: string) => map.get(k) ?? null, setItem: (k: string, v: string) => void map.set(k, v), removeItem: (k: string) => void map.delete(k) };
}

describe('list preview', () => {
  it('shows the last message text, nothing for other events, and keeps only the rows a screen needs', async () => {
    const client = makeClient();
    const text = await makeRoom(client, { id: '!text:hs', name: 'Text', timeline: [messageEvent('!text:hs', { body: 'first' }), messageEvent('!text:hs', { body: 'line\nbreak  here', ts: 5000 })] });
    const image = await makeRoom(client, {
      id: '!image:hs',
      name: 'Image',
      timeline: [messageEvent('!image:hs', { content: { msgtype: 'm.image', body: 'secret.png' }, ts: 7000 })],
    });
    const encrypted = await makeRoom(client, { id: '!enc:hs', name: 'Encrypted', timeline: [makeEvent({ type: 'm.room.encrypted', roomId: '!enc:hs', content: { ciphertext: 'x' }, ts: 9000 })] });
    expect(previewRow(text)).toMatchObject({ roomId: '!text:hs', name: 'Text', text: 'line break here', ts: 5000 });
    expect(previewRow(image)).toMatchObject({ text: '', ts: 7000 });
    expect(previewRow(encrypted)).toMatchObject({ text: '', ts: 9000 });

    const ids = Array.from({ length: LIST_PREVIEW_ROWS + 5 }, () => '!text:hs');
    const preview = buildListPreview('@me:hs', { directIds: ['!missing:hs', '!image:hs'], groupIds: ids }, (id) => client.getRoom(id));
    expect(preview.chats.map((r) => r.roomId)).toEqual(['!image:hs']);
    expect(preview.groups).toHaveLength(LIST_PREVIEW_ROWS);
  });

  it('is saved a moment after the lists change, and not once the page is logging out', async () => {
    vi.useFakeTimers();
    try {
      const client = makeClient();
      await makeRoom(client, { id: '!g:hs', name: 'Group', timeline: [messageEvent('!g:hs', { body: 'hello' })] });
      const listeners = new Set<() => void>();
      let snapshot = { version: 0, directIds: [] as string[], groupIds: [] as string[], inviteIds: [], directInviteIds: new Set<string>() };
      const model = { getSnapshot: () => snapshot, subscribe: (l: () => void) => (listeners.add(l), () => listeners.delete(l)) };
      const storage = memoryStorage();
      let stopped = false;
      const unbind = bindListPreviewSaving(client, model as never, { storage, stopped: () => stopped });

      snapshot = { ...snapshot, version: 1, groupIds: ['!g:hs'] };
      listeners.forEach((l) => l());
      expect(storage.getItem(LIST_PREVIEW_KEY)).toBeNull();
      vi.advanceTimersByTime(2000);
      expect(loadListPreview('@me:hs', storage)?.groups.map((r) => r.name)).toEqual(['Group']);

      storage.removeItem(LIST_PREVIEW_KEY);
      stopped = true;
      listeners.forEach((l) => l());
      vi.advanceTimersByTime(2000);
      expect(storage.getItem(LIST_PREVIEW_KEY)).toBeNull();
      unbind();
    } finally {
      vi.useRealTimers();
    }
  });
});
