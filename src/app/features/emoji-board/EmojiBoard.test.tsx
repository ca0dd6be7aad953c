/** @vitest-environment jsdom */
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { EventEmitter } from 'node:events';
import type { MatrixClient } from 'matrix-js-sdk';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { EmojiBoard } from './EmojiBoard';
import { loadEmojiIndex } from './emojiData';

afterEach(cleanup);

function fakeClient() {
  const emitter = new EventEmitter();
  const setAccountData = vi.fn(async () => ({}));
  const client = Object.assign(emitter, {
    baseUrl: 'https://hs.example',
    getAccessToken: () => 'token',
    getUserId: () => '@me:hs',
    getSafeUserId: () => '@me:hs',
    getAccountData: () => undefined,
    setAccountData,
    getRoom: () => null,
    getRooms: () => [],
  }) as unknown as MatrixClient;
  return { client, setAccountData };
}

describe('emoji board', () => {
  it('Alt- and Shift-clicks pick several emoji without closing and record none; a plain click records and closes', async () => {
    await loadEmojiIndex();
    const { client, setAccountData } = fakeClient();
    const picked: string[] = [];
    const onClose = vi.fn();
    render(<EmojiBoard client={client} rooms={[]} onClose={onClose} onEmojiSelect={(unicode) => picked.push(unicode)} />);
    fireEvent.change(screen.getByRole('searchbox', { name: 'Search' }), { target: { value: 'cat' } });
    const results = await screen.findByRole('group', { name: 'Search results' });
    const [a, b, c, d] = within(results).getAllByRole('button');
    fireEvent.click(a, { altKey: true });
    fireEvent.click(b, { shiftKey: true });
    fireEvent.click(c, { altKey: true });
    expect(picked).toHaveLength(3);
    expect(onClose).not.toHaveBeenCalled();
    expect(setAccountData).not.toHaveBeenCalled();

    fireEvent.click(d);
    expect(picked).toHaveLength(4);
    expect(onClose).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(setAccountData).toHaveBeenCalledWith('io.element.recent_emoji', { recent_emoji: [[picked[3], 1]] }));
  });

  it('names emoji for screen readers, moves between them with the arrows and closes on Escape', async () => {
    await loadEmojiIndex();
    const { client } = fakeClient();
    const onClose = vi.fn();
    render(<EmojiBoard client={client} rooms={[]} onClose={onClose} />);
    fireEvent.change(screen.getByRole('searchbox', { name: 'Search' }), { target: { value: 'grinning' } });
    const first = await screen.findByRole('button', { name: 'grinning face emoji' });
    first.focus();
    // Arrows move between items, but not while typing in the search field.
    fireEvent.keyDown(screen.getByRole('searchbox'), { key: 'ArrowRight' });
    expect(document.activeElement).toBe(first);
    fireEvent.keyDown(first, { key: 'ArrowRight' });
    expect(document.activeElement).not.toBe(first);
    expect(document.activeElement?.getAttribute('aria-label')).toMatch(/ emoji$/);
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(onClose).toHaveBeenCalled();
  });

  it('tells that there are no sticker packs', async () => {
    const { client } = fakeClient();
    render(<EmojiBoard client={client} rooms={[]} tab="Sticker" onClose={() => undefined} onStickerSelect={() => undefined} />);
    expect(screen.getByText('No Sticker Packs!')).toBeTruthy();
    expect(screen.getByText('Add stickers from user, room or space settings.')).toBeTruthy();
  });
});
