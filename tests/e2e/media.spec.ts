// Attachments between two users on Synapse: a picture sent through the file
// picker into an encrypted chat reaches the other side decrypted and at its
// size, with a file record and no url; a tampered record shows "Media
// unavailable"; a PDF goes as a file with its name and size; a pasted
// picture is sent; the viewer opens and closes. Avatars come from the
// homeserver's authenticated media with the token, and the page never asks
// another host.
import type { Page, Request } from '@playwright/test';
import { api } from './fixtures/api';
import { clearContent, encryptedPair, jpegOf, uploadMedia } from './fixtures/media';
import { createDirectChat, createRoom, openRoom, sendState } from './fixtures/rooms';
import { expectAccessible, keepScreenshot } from './fixtures/screens';
import { signIn } from './fixtures/session';
import { expect, test } from './fixtures/test';

const composer = (page: Page) => page.getByRole('textbox', { name: 'Type a message...' });

test('an encrypted picture, a tampered record, a PDF and a pasted picture between alice and bob', async ({ pageA, pageB, makeUser, hs }) => {
  const { roomId } = await encryptedPair(pageA, pageB, makeUser, hs.url);

  // A 400 × 100 picture through the file picker.
  const chooser = pageA.waitForEvent('filechooser');
  await pageA.getByRole('button', { name: 'Attach file' }).click();
  await (await chooser).setFiles({ name: 'wide.jpg', mimeType: 'image/jpeg', buffer: jpegOf(400, 100) });

  const picture = pageB.getByTestId('media-thumbnail').filter({ has: pageB.getByRole('img', { name: 'wide.jpg' }) });
  await expect(picture).toHaveAttribute('data-state', 'loaded', { timeout: 30_000 });
  await expect(picture).toHaveCSS('width', '300px');
  await expect(picture).toHaveCSS('height', '75px');
  const size = await picture.locator('img').evaluate((img: HTMLImageElement) => [img.naturalWidth, img.naturalHeight]);
  expect(size).toEqual([400, 100]);

  const sent = await clearContent(pageB, roomId, 'wide.jpg');
  expect(sent?.wireType).toBe('m.room.encrypted');
  expect(sent?.content.url).toBeUndefined();
  expect(sent?.content).toMatchObject({ msgtype: 'm.image', info: { mimetype: 'image/jpeg', w: 400, h: 100 }, file: { v: 'v2', url: expect.stringMatching(/^mxc:\/\//) } });
  // What the server holds is ciphertext only.
  const onServer = await api<{ type: string; content: Record<string, unknown> }>(hs.url, { accessToken: await pageB.evaluate(() => window.__veyraClient!.getAccessToken()!) }, 'GET', `/rooms/${encodeURIComponent(roomId)}/event/${encodeURIComponent(sent!.id!)}`);
  expect(onServer.type).toBe('m.room.encrypted');
  expect(JSON.stringify(onServer.content)).not.toContain('mxc://');

  // The viewer, opened from bob's bubble, then closed with Escape.
  await picture.click();
  const viewer = pageB.getByRole('dialog', { name: 'wide.jpg' });
  await expect(viewer.getByTestId('media-viewer-image')).toBeVisible();
  await expect(viewer.getByText('Alice')).toBeVisible();
  await pageB.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running'));
  await keepScreenshot(pageB, 'media-viewer');
  await expectAccessible(pageB, '[data-testid="media-viewer"]');
  await pageB.keyboard.press('Escape');
  await expect(viewer).toHaveCount(0);

  // The same record with another SHA-256: "Media unavailable".
  await pageA.evaluate(
    ([id, content]) => {
      const file = content.file as { hashes: { sha256: string } };
      const sha = file.hashes.sha256;
      const bad = { ...content, body: 'tampered.jpg', file: { ...file, hashes: { sha256: (sha[0] === 'A' ? 'B' : 'A') + sha.slice(1) } } };
      return window.__veyraClient!.sendMessage(id, bad as never);
    },
    [roomId, sent!.content] as const,
  );
  const tampered = pageB.getByTestId('message-bubble').filter({ hasText: 'tampered.jpg' });
  await expect(tampered.getByText('Media unavailable')).toBeVisible({ timeout: 30_000 });

  // A PDF goes as a file with its name and size.
  const pdf = Buffer.from(`%PDF-1.4\n${'0'.repeat(2000)}\n%%EOF\n`);
  const pdfChooser = pageA.waitForEvent('filechooser');
  await pageA.getByRole('button', { name: 'Attach file' }).click();
  await (await pdfChooser).setFiles({ name: 'report.pdf', mimeType: 'application/pdf', buffer: pdf });
  const card = pageB.getByTestId('file-card').filter({ hasText: 'report.pdf' });
  await expect(card.getByTestId('file-size')).toHaveText('2.0 KB', { timeout: 30_000 });
  expect((await clearContent(pageB, roomId, 'report.pdf'))?.content).toMatchObject({ msgtype: 'm.file', filename: 'report.pdf', info: { mimetype: 'application/pdf', size: pdf.length } });
  await keepScreenshot(pageB, 'media-bubbles');
  // The bubbles with their media parts.
  await expectAccessible(pageB, '.vy-bubble');

  // A pasted picture is sent, and nothing is typed.
  const pasted = jpegOf(64, 48, [200, 40, 40]).toString('base64');
  await composer(pageA).focus();
  await composer(pageA).evaluate((field, b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const data = new DataTransfer();
    data.items.add(new File([bytes], 'pasted.jpg', { type: 'image/jpeg' }));
    field.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, pasted);
  await expect(composer(pageA)).toHaveValue('');
  const pastedBox = pageB.getByTestId('media-thumbnail').filter({ has: pageB.getByRole('img', { name: 'pasted.jpg' }) });
  await expect(pastedBox).toHaveAttribute('data-state', 'loaded', { timeout: 30_000 });
});

test('avatars come from the authenticated media of the homeserver with the token, and nothing else is asked of another host', async ({ pageA, makeUser, hs, webUrl }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const dmId = await createDirectChat(hs.url, alice, bob, { encrypted: false });
  const groupId = await createRoom(hs.url, alice, { name: 'Pictures', join: [bob] });
  await sendState(hs.url, alice, groupId, 'm.room.avatar', { url: await uploadMedia(hs.url, alice, jpegOf(96, 96, [250, 180, 0]), 'image/jpeg') });
  await api(hs.url, bob, 'PUT', `/profile/${encodeURIComponent(bob.userId)}/avatar_url`, { avatar_url: await uploadMedia(hs.url, bob, jpegOf(96, 96, [0, 200, 90]), 'image/jpeg') });
  await api(hs.url, bob, 'PUT', `/rooms/${encodeURIComponent(dmId)}/send/m.room.message/t1`, { msgtype: 'm.text', body: 'hello from bob' });

  const requests: Request[] = [];
  pageA.on('request', (r) => requests.push(r));
  await signIn(pageA, hs.url, alice);

  // Bob's picture on the direct chat's row, in the header and beside his message.
  const avatarOf = (rowId: string) => pageA.locator(`.vy-room-row[data-row-key="${rowId}"] .vy-avatar img`);
  await expect(avatarOf(dmId)).toHaveAttribute('src', /^blob:/, { timeout: 30_000 });
  await openRoom(pageA, dmId);
  await expect(pageA.getByTestId('chat-header').locator('.vy-avatar img').first()).toHaveAttribute('src', /^blob:/);
  await expect(pageA.locator(`.vy-msg[data-sender="${bob.userId}"] .vy-msg__avatar img`)).toHaveAttribute('src', /^blob:/);
  // The group's own picture in the groups list.
  await pageA.getByRole('navigation', { name: 'Sections' }).getByRole('button', { name: /^Groups/ }).click();
  await expect(avatarOf(groupId)).toHaveAttribute('src', /^blob:/, { timeout: 30_000 });

  const origins = new Set([new URL(webUrl).origin, new URL(hs.url).origin]);
  const elsewhere = requests.map((r) => r.url()).filter((u) => /^https?:/.test(u) && !origins.has(new URL(u).origin));
  expect(elsewhere).toEqual([]);
  const media = requests.filter((r) => r.url().includes('/media/'));
  expect(media.length).toBeGreaterThan(0);
  for (const r of media) {
    expect(new URL(r.url()).pathname).toMatch(/^\/_matrix\/client\/v1\/media\/((thumbnail|download)\/|config$)/);
    if (r.url().includes('/thumbnail/') || r.url().includes('/download/')) expect((await r.allHeaders()).authorization).toMatch(/^Bearer /);
  }
});

test('an upload can be cancelled, a refused one says why beside the composer, and files dropped on the chat are sent', async ({ pageA, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const roomId = await createRoom(hs.url, alice, { name: 'Uploads' });
  await signIn(pageA, hs.url, alice);
  await openRoom(pageA, roomId);
  const attach = pageA.getByRole('button', { name: 'Attach file' });

  // Held upload: the button turns into the progress ring, which cancels.
  let release!: () => void;
  const held = new Promise<void>((r) => (release = r));
  await pageA.route('**/_matrix/media/v3/upload**', async (route) => {
    await held;
    await route.abort().catch(() => undefined);
  });
  const chooser = pageA.waitForEvent('filechooser');
  await attach.click();
  await (await chooser).setFiles({ name: 'slow.jpg', mimeType: 'image/jpeg', buffer: jpegOf(32, 32) });
  const ring = pageA.getByRole('button', { name: /^Cancel upload \(\d+%\)$/ });
  await expect(ring).toBeVisible();
  await ring.click();
  await expect(attach).toBeEnabled();
  release();
  await pageA.unroute('**/_matrix/media/v3/upload**');

  // A refused upload: the reason is shown beside the composer until dismissed.
  await pageA.route('**/_matrix/media/v3/upload**', (route) =>
    route.fulfill({ status: 413, contentType: 'application/json', body: JSON.stringify({ errcode: 'M_TOO_LARGE', error: 'File is too large' }) }),
  );
  const tooBig = pageA.waitForEvent('filechooser');
  await attach.click();
  await (await tooBig).setFiles({ name: 'huge.jpg', mimeType: 'image/jpeg', buffer: jpegOf(32, 32) });
  const notice = pageA.getByTestId('composer').getByRole('alert').filter({ hasText: 'The file could not be sent' });
  await expect(notice).toBeVisible();
  await notice.getByRole('button', { name: 'Dismiss' }).click();
  await expect(notice).toHaveCount(0);
  await pageA.unroute('**/_matrix/media/v3/upload**');

  // Files dropped on the chat go out like chosen ones.
  const bytes = jpegOf(40, 30).toString('base64');
  await pageA.getByTestId('timeline').evaluate((target, b64) => {
    const data = new DataTransfer();
    data.items.add(new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], 'dropped.jpg', { type: 'image/jpeg' }));
    target.dispatchEvent(new DragEvent('dragover', { dataTransfer: data, bubbles: true, cancelable: true }));
    target.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, bytes);
  await expect(pageA.getByTestId('media-thumbnail').filter({ has: pageA.getByRole('img', { name: 'dropped.jpg' }) })).toHaveAttribute('data-state', 'loaded', { timeout: 30_000 });
  // Nothing was sent for the cancelled or the refused file.
  await expect(pageA.getByTestId('message-bubble').filter({ hasText: /slow\.jpg|huge\.jpg/ })).toHaveCount(0);
});
