/** @vitest-environment jsdom */
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import type { MatrixEvent, Room } from 'matrix-js-sdk';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { makeEvent } from '../../entities/message/testing/events';
import { encryptAttachment } from '../../features/media';
import { clearAuthenticatedMediaCache } from '../../system/matrix';
import { ME, makeClient, makeRoom } from '../../system/matrix/testing/fixtures';
import { MessageBubble, type BubbleActions } from './MessageBubble';

const BOB = '@bob:hs';
let served = new Map<string, Uint8Array<ArrayBuffer>>();
let blobTypes: string[] = [];

beforeEach(() => {
  served = new Map();
  blobTypes = [];
  URL.createObjectURL = vi.fn((blob: Blob) => {
    blobTypes.push(blob.type);
    return `blob:test/${blobTypes.length}`;
  });
  URL.revokeObjectURL = vi.fn();
  vi.stubGlobal('fetch', async (input: RequestInfo | URL) => {
    const path = new URL(String(input)).pathname;
    const bytes = served.get(path);
    return bytes ? new Response(bytes, { status: 200 }) : new Response('', { status: 404 });
  });
});
afterEach(() => {
  cleanup();
  clearAuthenticatedMediaCache();
  vi.unstubAllGlobals();
});

const actions: BubbleActions = {
  openContextMenu: vi.fn(),
  reply: vi.fn(),
  toggleReaction: vi.fn(),
  openMemberCard: vi.fn(),
  vote: vi.fn(),
  jumpToEvent: vi.fn(),
};

async function draw(event: MatrixEvent) {
  const client = makeClient();
  const room = await makeRoom(client, { id: '!r:hs', myMembership: 'join', members: [{ userId: ME }, { userId: BOB, displayname: 'Bob' }] });
  return render(
    <MessageBubble client={client} room={room as Room} event={event} myUserId={ME} isOwn={false} showTail reactions={[]} isLastOwnMessage={false} readReceipt={null} actions={actions} signature="s" />,
  );
}

async function encryptedImage(tamper: boolean) {
  const { data, info } = await encryptAttachment(new Uint8Array([1, 2, 3, 4]));
  served.set('/_matrix/client/v1/media/download/hs.example/cipher', data);
  const sha256 = tamper ? `${info.hashes.sha256.slice(0, -2)}AA` : info.hashes.sha256;
  return makeEvent(
    'm.room.message',
    { msgtype: 'm.image', body: 'photo.png', info: { mimetype: 'text/html', w: 4000, h: 1000 }, file: { ...info, hashes: { sha256 }, url: 'mxc://hs.example/cipher' } },
    { sender: BOB },
  );
}

describe('media in a bubble', () => {
  it('decrypts an encrypted picture into a box of the right size, wrapped under a type that can never be a document', async () => {
    await draw(await encryptedImage(false));
    const box = screen.getByTestId('media-thumbnail');
    expect(box.style.width).toBe('300px');
    expect(box.style.height).toBe('75px');
    await waitFor(() => expect(box.querySelector('img')?.getAttribute('src')).toMatch(/^blob:/));
    expect(blobTypes).toEqual(['application/octet-stream']);
    expect(screen.getByTestId('message-bubble').textContent).toContain('photo.png');
  });

  it('shows "Media unavailable" when the ciphertext does not match its SHA-256', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await draw(await encryptedImage(true));
    await screen.findByText('Media unavailable');
    expect(screen.queryByTestId('media-thumbnail')).toBeNull();
    expect(warn).toHaveBeenCalledWith('[Media] Attachment download/decrypt failed', 'Mismatched SHA-256 digest');
    warn.mockRestore();
  });

  it('shows a file as its name and size with a download, without repeating the name as text', async () => {
    await draw(makeEvent('m.room.message', { msgtype: 'm.file', body: 'report.pdf', filename: 'report.pdf', info: { mimetype: 'application/pdf', size: 52_428_800 }, url: 'mxc://hs.example/pdf' }, { sender: BOB }));
    expect(screen.getByTestId('file-name').textContent).toBe('report.pdf');
    expect(screen.getByTestId('file-size').textContent).toBe('50 MB');
    expect(screen.getByRole('button', { name: 'Download report.pdf' })).toBeTruthy();
    expect(screen.getByTestId('message-bubble').textContent?.match(/report\.pdf/g)).toHaveLength(1);
  });

  it('draws a voice message as its player and length only', async () => {
    served.set('/_matrix/client/v1/media/download/hs.example/voice', new Uint8Array([9, 9]));
    await draw(
      makeEvent(
        'm.room.message',
        { msgtype: 'm.audio', body: 'voice-message-1.webm', info: { mimetype: 'audio/webm', duration: 3000 }, 'org.matrix.msc3245.voice': {}, 'org.matrix.msc1767.audio': { duration: 3000 }, url: 'mxc://hs.example/voice' },
        { sender: BOB },
      ),
    );
    expect(screen.getByTestId('audio-duration').textContent).toBe('0:03');
    await waitFor(() => expect(screen.getByTestId('voice-message').querySelector('audio')).toBeTruthy());
    expect(screen.getByTestId('message-bubble').textContent).not.toContain('voice-message-1.webm');
  });
});
