// A start with a stored session draws the chat list its user left (a picture
// kept in storage) from the main bundle, before the messenger's code has
// loaded; never another account's picture.
import type { Page, Route } from '@playwright/test';
import { test, expect } from './fixtures/test';
import { expectAccessible, keepScreenshot } from './fixtures/screens';
import { createRoom } from './fixtures/rooms';
import { loginViaApi, openMessenger, storeSession, waitForMessenger } from './fixtures/session';

const MESSENGER_CODE = /\/assets\/ClientRoute-[^/]*\.js$/;

/** Holds the messenger's code on its way until released; `requested` settles once the page asked for it. */
async function holdMessengerCode(page: Page) {
  let release!: () => void;
  const released = new Promise<void>((resolve) => (release = resolve));
  let asked!: () => void;
  const requested = new Promise<void>((resolve) => (asked = resolve));
  const handler = async (route: Route) => {
    asked();
    await released;
    await route.continue().catch(() => undefined);
  };
  await page.route(MESSENGER_CODE, handler);
  return {
    requested,
    release: async () => {
      release();
      await page.unroute(MESSENGER_CODE, handler);
    },
  };
}

test('a reload draws the stored chat list before the messenger has loaded, for its own account only', async ({ page, hs, makeUser }) => {
  test.setTimeout(120_000);
  const user = await makeUser('picture');
  const garden = await createRoom(hs.url, user, { name: 'Picture Garden' });
  await storeSession(page, await loginViaApi(hs.url, user));
  await openMessenger(page);
  // The list the messenger opens on next time: the groups.
  await page.getByRole('navigation', { name: 'Sections' }).getByRole('button', { name: /^Groups/ }).click();
  await expect(page.locator('.vy-room-list .vy-room-row__name', { hasText: 'Picture Garden' })).toBeVisible({ timeout: 30_000 });
  await expect.poll(() => page.evaluate(() => localStorage.getItem('veyra_list_preview') ?? ''), { timeout: 15_000 }).toContain('Picture Garden');
  // ...with this group open, which the picture marks as the list will.
  await page.locator('.vy-room-list .vy-room-row', { hasText: 'Picture Garden' }).click();
  await expect(page.getByTestId('timeline')).toBeVisible({ timeout: 30_000 });
  await expect.poll(() => page.evaluate(() => localStorage.getItem('veyra-navigation') ?? ''), { timeout: 15_000 }).toContain(garden);

  let held = await holdMessengerCode(page);
  await page.reload();
  const picture = page.getByTestId('startup-splash');
  await expect(picture.getByRole('heading', { name: 'My Groups' })).toBeVisible();
  await expect(picture.getByText('Picture Garden')).toBeVisible();
  const pictured = picture.locator('[aria-current="true"]');
  await expect(pictured).toHaveText(/Picture Garden/);
  const selectedColour = await pictured.evaluate((row) => getComputedStyle(row).backgroundColor);
  await expect(picture.getByRole('status')).toHaveText('Connecting…');
  await held.requested;
  await expect(page.getByTestId('client-route')).toHaveCount(0);
  await keepScreenshot(page, 'startup-picture');
  await expectAccessible(page);
  await held.release();
  await waitForMessenger(page);
  await expect(page.locator('.vy-room-list .vy-room-row__name', { hasText: 'Picture Garden' })).toBeVisible();
  await expect(page.getByTestId('startup-splash')).toHaveCount(0);
  // The live list marks the same chat in the same colour.
  const live = page.locator('.vy-room-list .vy-room-row[aria-current="true"]');
  await expect(live).toHaveText(/Picture Garden/);
  await expect.poll(() => live.evaluate((row) => getComputedStyle(row).backgroundColor)).toBe(selectedColour);

  // A picture left by another account is not drawn for this one.
  await page.evaluate(() => {
    const stored = JSON.parse(localStorage.getItem('veyra_list_preview')!) as { userId: string };
    localStorage.setItem('veyra_list_preview', JSON.stringify({ ...stored, userId: '@someone-else:localhost' }));
  });
  held = await holdMessengerCode(page);
  await page.reload();
  // Asked for the messenger: the stored session has been read, and the start-up screen had it.
  await held.requested;
  await expect(page.getByRole('status')).toHaveText('Starting secure session');
  await expect(page.getByText('Picture Garden')).toHaveCount(0);
  await held.release();
  await waitForMessenger(page);
});
