// The emoji and sticker board of the composer against Synapse: the personal
// image pack uploaded through the API shows as its own group, its images go
// out as custom emoji and stickers, and recent emoji stay at most 100 in
// account data and come back after a reload.
import type { Page } from '@playwright/test';
import { api } from './fixtures/api';
import { jpegOf, uploadMedia } from './fixtures/media';
import { createRoom, openRoom } from './fixtures/rooms';
import { expectAccessible, keepScreenshot } from './fixtures/screens';
import { signIn, waitForMessenger } from './fixtures/session';
import type { TestUser } from './fixtures/stack';
import { expect, test } from './fixtures/test';

const board = (page: Page) => page.getByRole('dialog', { name: 'Emoji board' });

async function openBoard(page: Page) {
  await page.getByRole('button', { name: 'Emoji and stickers' }).click();
  await expect(board(page)).toBeVisible();
}

async function recentList(hsUrl: string, user: TestUser): Promise<[string, number][]> {
  const path = `/user/${encodeURIComponent(user.userId)}/account_data/io.element.recent_emoji`;
  return (await api<{ recent_emoji: [string, number][] }>(hsUrl, user, 'GET', path)).recent_emoji;
}

test('the board shows the personal pack, sends its images as custom emoji and stickers, and keeps recent emoji', async ({ pageA, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const roomId = await createRoom(hs.url, alice, { name: 'Board' });
  const cat = await uploadMedia(hs.url, alice, jpegOf(64, 64, [240, 120, 0]), 'image/jpeg', 'cat.jpg');
  await api(hs.url, alice, 'PUT', `/user/${encodeURIComponent(alice.userId)}/account_data/im.ponies.user_emotes`, {
    images: { blobcat: { url: cat, body: 'a blob cat' } },
  });
  // A full recent list of entries the dataset does not know.
  await api(hs.url, alice, 'PUT', `/user/${encodeURIComponent(alice.userId)}/account_data/io.element.recent_emoji`, {
    recent_emoji: Array.from({ length: 100 }, (_, i) => [`old${i}`, 1]),
  });

  await signIn(pageA, hs.url, alice);
  await openRoom(pageA, roomId);
  await openBoard(pageA);
  const personal = board(pageA).getByRole('region', { name: 'Personal Pack' });
  await expect(personal.getByRole('img', { name: 'a blob cat' })).toHaveAttribute('src', /^blob:/, { timeout: 30_000 });
  await expect(board(pageA).getByRole('region', { name: 'Smileys & People' })).toBeVisible();
  await keepScreenshot(pageA, 'emoji-board');
  await expectAccessible(pageA, '[data-testid="emoji-board"]');

  // A custom emoji goes out as its picture at once.
  await personal.getByRole('button').filter({ has: pageA.getByRole('img', { name: 'a blob cat' }) }).click();
  await expect(board(pageA)).toHaveCount(0);
  await expect(pageA.locator('.vy-msg img.vy-emoticon')).toHaveAttribute('src', /^blob:/, { timeout: 30_000 });

  // A sticker from the sticker tab.
  await openBoard(pageA);
  await board(pageA).getByRole('tab', { name: 'Sticker' }).click();
  await board(pageA).getByRole('region', { name: 'Personal Pack' }).getByRole('button').first().click();
  await expect(pageA.getByTestId('sticker')).toHaveAttribute('data-state', 'loaded', { timeout: 30_000 });

  // A Unicode emoji goes into the text and into the recent list, which stays at 100.
  await openBoard(pageA);
  await board(pageA).getByRole('searchbox', { name: 'Search' }).fill('grinning face');
  await board(pageA).getByRole('button', { name: 'grinning face emoji', exact: true }).click();
  await expect(pageA.getByRole('textbox', { name: 'Type a message...' })).toHaveValue('😀');
  await expect.poll(async () => (await recentList(hs.url, alice))[0], { timeout: 15_000 }).toEqual(['😀', 1]);
  const list = await recentList(hs.url, alice);
  expect(list).toHaveLength(100);
  expect(list.at(-1)).toEqual(['old98', 1]);

  // After a reload the recent group has it.
  await pageA.reload();
  await waitForMessenger(pageA);
  await openRoom(pageA, roomId);
  await openBoard(pageA);
  await expect(board(pageA).getByRole('region', { name: 'Recent' }).getByRole('button', { name: 'grinning face emoji', exact: true })).toBeVisible();
  await pageA.keyboard.press('Escape');
  await expect(board(pageA)).toHaveCount(0);
});
