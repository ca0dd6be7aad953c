// The profile screens on Synapse: the name and avatar reach another user, an
// avatar over the size limit is refused before upload, the QR code saves as
// "<name>-qr.png" and decodes to the profile link, and sharing without a
// share sheet copies the link.
import { readFileSync } from 'node:fs';
import type { Page } from '@playwright/test';
import jsQR from 'jsqr';
import { createDirectChat } from './fixtures/rooms';
import { signIn } from './fixtures/session';
import { expectAccessible, keepScreenshot } from './fixtures/screens';
import { expect, test } from './fixtures/test';

// The link service of the test build (the default setting).
const LINK_BASE = 'https://link.veyra.chat';
const PNG_1x1 = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');

async function openProfile(page: Page, entry?: string): Promise<void> {
  await page.getByRole('navigation', { name: 'Sections' }).getByRole('button', { name: 'Profile' }).click();
  if (entry) await page.getByRole('button', { name: entry }).click();
}

/** The member as the other user's running client sees them. */
function memberAsSeenBy(page: Page, roomId: string, userId: string) {
  return page.evaluate(
    ([room, user]) => {
      const member = window.__veyraClient?.getRoom(room)?.getMember(user);
      return { name: member?.name ?? null, avatar: member?.getMxcAvatarUrl() ?? null };
    },
    [roomId, userId] as const,
  );
}

test('display name and avatar reach the other user; an avatar over 5 MB is refused before upload', async ({ pageA, pageB, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const room = await createDirectChat(hs.url, alice, bob, { encrypted: false });
  await signIn(pageA, hs.url, alice);
  await signIn(pageB, hs.url, bob);

  await openProfile(pageA, 'Edit Profile');
  await expect(pageA.getByRole('heading', { level: 1, name: 'Edit Profile' })).toBeVisible();
  const name = pageA.getByRole('textbox', { name: 'Display Name' });
  await expect(name).toHaveValue('Alice');
  await expect(pageA.getByRole('textbox', { name: 'User ID' })).toHaveValue(alice.userId);
  const save = pageA.getByRole('button', { name: 'Save' });
  await expect(save).toBeDisabled();
  await name.fill('Alice Liddell');
  await expect(save).toBeEnabled();
  await keepScreenshot(pageA, 'profile-edit');
  await expectAccessible(pageA, '.vy-im');
  await save.click();
  await expect(save).toBeDisabled();
  await expect.poll(async () => (await memberAsSeenBy(pageB, room, alice.userId)).name).toBe('Alice Liddell');

  // Too large: refused with a message, nothing uploaded.
  const uploads: string[] = [];
  pageA.on('request', (request) => {
    if (request.method() === 'POST' && request.url().includes('/media/') && request.url().includes('upload')) uploads.push(request.url());
  });
  const picker = pageA.getByTestId('avatar-file');
  await picker.setInputFiles({ name: 'huge.png', mimeType: 'image/png', buffer: Buffer.alloc(5 * 1024 * 1024 + 1, 1) });
  await expect(pageA.getByRole('alert')).toHaveText('This image is larger than 5 MB. Choose a smaller one.');
  await picker.setInputFiles({ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('hello') });
  await expect(pageA.getByRole('alert')).toHaveText('This file is not an image. Choose a picture.');
  expect(uploads).toEqual([]);

  await picker.setInputFiles({ name: 'me.png', mimeType: 'image/png', buffer: PNG_1x1 });
  await expect.poll(async () => (await memberAsSeenBy(pageB, room, alice.userId)).avatar).toMatch(/^mxc:\/\//);
  expect(uploads).toHaveLength(1);
  await expect(pageA.getByRole('alert')).toHaveCount(0);
});

test('the QR code saves as "<name>-qr.png" and decodes to the profile link', async ({ page, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice Q' });
  await signIn(page, hs.url, alice);
  await openProfile(page, 'My QR Code');
  await expect(page.getByText('Scan this QR code to start a chat with me in any Matrix client')).toBeVisible();
  await keepScreenshot(page, 'profile-qr-code');
  await expectAccessible(page, '.vy-im');

  const download = page.waitForEvent('download');
  await page.getByRole('button', { name: 'Save' }).click();
  const file = await download;
  expect(file.suggestedFilename()).toBe('Alice Q-qr.png');
  const png = readFileSync((await file.path())!);
  const pixels = await page.evaluate(async (b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d')!;
    context.drawImage(bitmap, 0, 0);
    return { width: bitmap.width, height: bitmap.height, data: Array.from(context.getImageData(0, 0, bitmap.width, bitmap.height).data) };
  }, png.toString('base64'));
  // Three times the 200 px code, on a white background.
  expect(pixels.width).toBeGreaterThanOrEqual(600);
  const decoded = jsQR(Uint8ClampedArray.from(pixels.data), pixels.width, pixels.height);
  expect(decoded?.data).toBe(`${LINK_BASE}/${encodeURIComponent(alice.userId)}`);
});

test('sharing without a share sheet copies the profile link; each row copies its value', async ({ page, context, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  await page.addInitScript(() => {
    // This browser may offer a share sheet; the test wants the platform without one.
    Object.defineProperty(Navigator.prototype, 'share', { value: undefined, configurable: true });
  });
  await signIn(page, hs.url, alice);
  await openProfile(page, 'Share Profile');
  const clipboard = () => page.evaluate(() => navigator.clipboard.readText());

  await page.getByRole('button', { name: 'Share', exact: true }).click();
  await expect.poll(clipboard).toBe(`${LINK_BASE}/${encodeURIComponent(alice.userId)}`);
  await expect(page.getByRole('button', { name: 'Link copied' })).toBeVisible();
  await keepScreenshot(page, 'profile-share');
  await expectAccessible(page, '.vy-im');

  for (const [row, value] of [
    ['Copy User ID', alice.userId],
    ['Copy Matrix URI', `matrix:u/${alice.userId.slice(1)}`],
    ['Copy Profile Link', `${LINK_BASE}/${encodeURIComponent(alice.userId)}`],
  ] as const) {
    const button = page.getByRole('button', { name: new RegExp(`^${row}`) });
    await button.click();
    await expect.poll(clipboard).toBe(value);
    await expect(button.getByLabel('Copied')).toBeVisible();
  }
});
