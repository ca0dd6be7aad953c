/** @vitest-environment jsdom */
import { act, cleanup, render, screen } from '@testing-library/react';
import { NotificationCountType } from 'matrix-js-sdk';
import type { CryptoBackend } from 'matrix-js-sdk/lib/common-crypto/CryptoBackend';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ME, makeClient, makeEvent, makeRoom, messageEvent, setAccountData } from '../../system/matrix/testing/fixtures';
import { unreadStore } from '../../system/state/unread';
import { RoomRow } from './RoomRow';

afterEach(() => {
  cleanup();
  unreadStore.reset([]);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const BOB = '@bob:hs';

async function directChat(timeline = [messageEvent('!dm:hs', { sender: BOB, body: 'hello' })]) {
  const client = makeClient();
  const room = await makeRoom(client, {
    id: '!dm:hs',
    myMembership: 'join',
    members: [{ userId: ME }, { userId: BOB, displayname: 'Bob' }],
    timeline,
  });
  return { client, room };
}

function row(client: ReturnType<typeof makeClient>, selected = false) {
  return <RoomRow client={client} roomId="!dm:hs" selected={selected} pinned={false} active onSelect={() => {}} onContextMenu={() => {}} />;
}

describe('chat list row', () => {
  it('follows new messages and redactions of its room', async () => {
    const { client, room } = await directChat();
    render(row(client));
    const button = screen.getByRole('button');
    expect(button.textContent).toContain('Bob');
    expect(button.textContent).toContain('hello');

    await act(() => room.addLiveEvents([messageEvent('!dm:hs', { id: '$late', sender: BOB, body: 'are you there?' })], { addToState: false }));
    expect(button.textContent).toContain('are you there?');

    await act(() => room.addLiveEvents([makeEvent({ type: 'm.room.redaction', roomId: '!dm:hs', sender: BOB, redacts: '$late' })], { addToState: false }));
    expect(button.textContent).toContain('hello');
  });

  it('previews an encrypted message as such, then as its text once decrypted in place', async () => {
    const encrypted = makeEvent({ type: 'm.room.encrypted', roomId: '!dm:hs', sender: BOB, content: { algorithm: 'm.megolm.v1.aes-sha2', ciphertext: 'x' } });
    const { client } = await directChat([encrypted]);
    render(row(client));
    expect(screen.getByRole('button').textContent).toContain('Encrypted message');

    const crypto = {
      decryptEvent: async () => ({ clearEvent: { type: 'm.room.message', content: { msgtype: 'm.text', body: 'the secret' } } }),
    } as unknown as CryptoBackend;
    await act(() => encrypted.attemptDecryption(crypto));
    expect(screen.getByRole('button').textContent).toContain('the secret');
  });

  it.each([
    { name: 'over 99 unread reads "99+" in the accent colour', total: 150, highlight: 0, text: '99+', tone: 'vy-badge--accent' },
    { name: 'a mention turns the badge red', total: 2, highlight: 1, text: '2', tone: 'vy-badge--danger' },
  ])('$name', async ({ total, highlight, text, tone }) => {
    const { client, room } = await directChat();
    room.setUnreadNotificationCount(NotificationCountType.Total, total);
    room.setUnreadNotificationCount(NotificationCountType.Highlight, highlight);
    const view = render(row(client));
    const badge = screen.getByText(text);
    expect(badge.className).toContain(tone);
    view.rerender(row(client, true));
    expect(screen.queryByText(text)).toBeNull();
  });

  it("draws the partner's picture fetched with the access token, which an image element cannot send", async () => {
    const fetchMedia = vi.fn(async () => new Response(new Blob(['png']), { status: 200 }));
    vi.stubGlobal('fetch', fetchMedia);
    URL.createObjectURL ??= () => '';
    vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:bob-picture');
    const client = makeClient();
    await makeRoom(client, {
      id: '!dm:hs',
      myMembership: 'join',
      members: [{ userId: ME }, { userId: BOB, displayname: 'Bob', avatarUrl: 'mxc://hs/bob-picture' }],
      timeline: [messageEvent('!dm:hs', { sender: BOB, body: 'hello' })],
    });
    const { container } = render(row(client));
    await act(async () => {});

    expect(container.querySelector('img')?.getAttribute('src')).toBe('blob:bob-picture');
    const [url, init] = fetchMedia.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toContain('/_matrix/client/v1/media/thumbnail/hs/bob-picture');
    expect(init.headers).toEqual({ Authorization: 'Bearer token' });
  });

  it('marks a room muted by a room rule with "dont_notify" or with no actions at all', async () => {
    const { client } = await directChat();
    render(row(client));
    expect(screen.queryByRole('img', { name: 'Muted' })).toBeNull();
    act(() => void setAccountData(client, 'm.push_rules', { global: { room: [{ rule_id: '!dm:hs', actions: ['dont_notify'], enabled: true }] } }));
    expect(screen.getByRole('img', { name: 'Muted' })).toBeTruthy();
    act(() => void setAccountData(client, 'm.push_rules', { global: { override: [{ rule_id: '!dm:hs', actions: [], conditions: [{ kind: 'event_match', key: 'room_id', pattern: '!dm:hs' }] }] } }));
    expect(screen.getByRole('img', { name: 'Muted' })).toBeTruthy();
    act(() => void setAccountData(client, 'm.push_rules', { global: {} }));
    expect(screen.queryByRole('img', { name: 'Muted' })).toBeNull();
  });
});
