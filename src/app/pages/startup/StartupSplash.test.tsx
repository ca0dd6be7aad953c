/** @vitest-environment jsdom */
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Session } from '../../system/session/session';
import { LIST_PREVIEW_KEY, NAVIGATION_RECORD_KEY } from '../../system/state/rooms/listPreviewReader';
import { SETTINGS_KEY } from '../../system/state/settings/settings';
import { StartupSplash, loadPictureCode } from './StartupSplash';

const session = vi.hoisted(() => ({ known: null as Session | null, stored: null as Session | null }));
vi.mock('../../system/session/session', () => ({
  getFallbackSession: () => session.known,
  loadFallbackSession: () => Promise.resolve(session.stored),
}));

const me = (userId: string): Session => ({ userId, baseUrl: 'https://hs', deviceId: 'D', accessToken: 'secret' });
const picture = (userId: string) =>
  JSON.stringify({
    userId,
    chats: [],
    groups: [
      { roomId: '!p:hs', name: 'Pinned porch', text: '', ts: 0, unread: 0, pinned: true, muted: true, role: 'admin' },
      { roomId: '!g:hs', name: 'Garden club', text: 'see you <b>there</b>', ts: Date.now(), unread: 2, highlight: 1, role: 'member', presence: 'online', icon: 'poll' },
    ],
    groupCount: 3,
    archive: { text: 'Bob: hi', ts: 0, unread: 4 },
    invites: { chats: 0, groups: 1 },
  });

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem(NAVIGATION_RECORD_KEY, JSON.stringify({ state: { activeSection: 'groups' }, version: 0 }));
  document.body.className = 'veyra-theme-dark';
  session.known = null;
  session.stored = null;
});
afterEach(cleanup);

/** Renders and lets the stored session's read settle. */
async function renderSplash() {
  render(<StartupSplash />);
  await act(async () => undefined);
}

describe('start-up splash', () => {
  it("draws the list its user left once the stored session is read, in the user's theme", async () => {
    localStorage.setItem(LIST_PREVIEW_KEY, picture('@me:hs'));
    localStorage.setItem(SETTINGS_KEY, JSON.stringify({ themeMode: 'light' }));
    localStorage.setItem('veyra-panel-width-chat-list', '512');
    session.stored = me('@me:hs');
    render(<StartupSplash />);
    // Until the session is known nothing of the account shows.
    expect(screen.getByRole('status').textContent).toBe('Starting secure session');
    expect(screen.queryByText('Garden club')).toBeNull();
    await act(async () => undefined);
    // The picture's code is a chunk of its own: the first frame normally has it.
    await screen.findByTestId('startup-preview');
    // The frame of the live list: its heading and subtitle, the list panel at the user's width.
    expect(screen.getByRole('heading', { name: 'My Groups' })).toBeTruthy();
    expect(screen.getByText('3 groups')).toBeTruthy();
    expect(screen.getByTestId('startup-preview').querySelector<HTMLElement>('.vy-startup-preview__sidebar')?.style.getPropertyValue('--vy-startup-sidebar-width')).toBe('512px');
    // The invite's place kept above the rows; the rows in the stored order, with the marks the live rows show.
    const list = screen.getByRole('list', { name: 'My Groups' });
    expect(list.querySelectorAll('.vy-startup-preview__invite')).toHaveLength(1);
    const rows = screen.getAllByRole('listitem');
    expect(rows.map((row) => row.querySelector('.vy-room-row__name')?.textContent)).toEqual(['Pinned porch', 'Garden club']);
    expect(screen.getByRole('img', { name: 'Pinned' }).closest('li')).toBe(rows[0]);
    expect(screen.getByRole('img', { name: 'Muted' }).closest('li')).toBe(rows[0]);
    expect(rows[0].querySelector('.vy-badge')).toBeNull();
    const badge = screen.getByLabelText('2 unread messages');
    expect([badge.textContent, badge.classList.contains('vy-badge--danger'), rows[1].classList.contains('vy-room-row--unread')]).toEqual(['2', true, true]);
    expect(rows.map((row) => row.querySelector('.vy-role')?.textContent)).toEqual(['Admin', 'Member']);
    expect(rows.map((row) => row.querySelector('.vy-presence')?.className ?? null)).toEqual([null, expect.stringContaining('vy-presence--online')]);
    expect(rows.map((row) => !!row.querySelector('.vy-room-row__preview-icon'))).toEqual([false, true]);
    // Stored texts are text, never markup.
    expect(screen.getByText('see you <b>there</b>')).toBeTruthy();
    expect(document.body.classList.contains('veyra-theme-light')).toBe(true);
  });

  it('draws the archive entry above the chats, as the chats list does', async () => {
    localStorage.setItem(LIST_PREVIEW_KEY, picture('@me:hs').replace('"chats":[]', '"chats":[{"roomId":"!d:hs","name":"Bob","text":"","ts":0}]'));
    localStorage.setItem(NAVIGATION_RECORD_KEY, JSON.stringify({ state: { activeSection: 'chats' }, version: 0 }));
    session.known = me('@me:hs');
    render(<StartupSplash />);
    await screen.findByTestId('startup-preview');
    expect(screen.getByRole('heading', { name: 'Chats' })).toBeTruthy();
    expect(screen.getAllByRole('listitem').map((row) => row.querySelector('.vy-room-row__name')?.textContent)).toEqual(['Archive', 'Bob']);
    expect(screen.getByLabelText('4 unread messages').className).toContain('vy-badge--muted');
  });

  it('draws in the first frame when the session was read before and the code is there', async () => {
    localStorage.setItem(LIST_PREVIEW_KEY, picture('@me:hs'));
    session.known = me('@me:hs');
    await loadPictureCode();
    render(<StartupSplash />);
    expect(screen.getByText('Garden club')).toBeTruthy();
  });

  it.each<[string, Session | null, string | null]>([
    ["another account's picture", me('@me:hs'), picture('@other:hs')],
    ['no stored session', null, picture('@me:hs')],
    ['no picture', me('@me:hs'), null],
    ['a damaged picture', me('@me:hs'), '{"userId":"@me:hs","groups":[{'],
  ])('%s: the product splash only', async (_, stored, raw) => {
    if (raw !== null) localStorage.setItem(LIST_PREVIEW_KEY, raw);
    session.stored = stored;
    await renderSplash();
    expect(screen.getByRole('status').textContent).toBe('Starting secure session');
    expect(screen.queryByTestId('startup-preview')).toBeNull();
    expect(document.body.classList.contains('veyra-theme-dark')).toBe(true);
  });
});
