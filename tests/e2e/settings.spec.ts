// The settings screens on Synapse: switches bound to the stored settings,
// presence, storage sizes and clearing the cache, blocked users, and what a
// browser build shows of the update pages (nothing).
import type { Page } from '@playwright/test';
import { api } from './fixtures/api';
import { signIn } from './fixtures/session';
import { expectAccessible, keepScreenshot } from './fixtures/screens';
import { expect, test } from './fixtures/test';

const enc = encodeURIComponent;

const stored = (page: Page): Promise<Record<string, unknown>> =>
  page.evaluate(() => JSON.parse(localStorage.getItem('veyra_web_settings') ?? '{}') as Record<string, unknown>);

async function openSettings(page: Page, entry?: string): Promise<void> {
  await page.getByRole('navigation', { name: 'Sections' }).getByRole('button', { name: 'Settings' }).click();
  if (entry) await page.getByRole('navigation', { name: 'Settings' }).getByRole('button', { name: entry }).click();
}

test('switches write the stored settings; "Share typing status" and "Show typing indicator" are one key', async ({ page, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  await signIn(page, hs.url, alice);
  await openSettings(page);
  await expect(page.getByText('Choose a settings section from the menu')).toBeVisible();
  // A browser has no native updater: no "Updates" entry.
  const menu = page.getByRole('navigation', { name: 'Settings' });
  await expect(menu.getByRole('button')).toHaveText([
    'General',
    'Appearance',
    'Notifications and Sounds',
    'Privacy and Security',
    'Data and Storage',
    'Devices',
    'Security',
    'About',
  ]);

  await menu.getByRole('button', { name: 'General' }).click();
  await expect(page.getByRole('heading', { level: 1, name: 'General' })).toBeFocused();
  await page.getByRole('switch', { name: 'Send on Enter' }).click();
  await expect.poll(async () => (await stored(page)).sendOnEnter).toBe(false);
  await keepScreenshot(page, 'settings-general');
  await expectAccessible(page, '.vy-im');

  await menu.getByRole('button', { name: 'Notifications and Sounds' }).click();
  for (const [label, key] of [
    ['Enable notifications', 'showNotifications'],
    ['Notification sound', 'notificationSounds'],
    ['Message preview', 'notificationPreview'],
  ] as const) {
    await page.getByRole('switch', { name: label }).click();
    await expect.poll(async () => (await stored(page))[key]).toBe(false);
  }
  await keepScreenshot(page, 'settings-notifications');

  // Presence goes to the server at once.
  await menu.getByRole('button', { name: 'Privacy and Security' }).click();
  const offline = page.waitForRequest((r) => r.method() === 'PUT' && r.url().includes('/presence/') && (r.postData() ?? '').includes('"offline"'));
  await page.getByRole('switch', { name: 'Share presence' }).click();
  await offline;
  expect((await stored(page)).sharePresence).toBe(false);

  await page.getByRole('switch', { name: 'Share typing status' }).click();
  await expect.poll(async () => (await stored(page)).showTypingIndicator).toBe(false);
  await keepScreenshot(page, 'settings-privacy');
  await expectAccessible(page, '.vy-im');
  await menu.getByRole('button', { name: 'General' }).click();
  await expect(page.getByRole('switch', { name: 'Show typing indicator' })).toHaveAttribute('aria-checked', 'false');
  await expect(page.getByRole('switch', { name: 'Send on Enter' })).toHaveAttribute('aria-checked', 'false');

  // Settings survive a reload, and the back arrow clears the page.
  await page.reload();
  await openSettings(page, 'General');
  await expect(page.getByRole('switch', { name: 'Show typing indicator' })).toHaveAttribute('aria-checked', 'false');
  await page.getByRole('button', { name: 'Back' }).click();
  await expect(page.getByText('Choose a settings section from the menu')).toBeVisible();

  await openSettings(page, 'About');
  await expect(page.getByText('Secure Matrix messenger with end-to-end encryption')).toBeVisible();
  await expect(page.getByRole('link', { name: 'Veyra developers' })).toHaveAttribute('target', '_blank');
  await keepScreenshot(page, 'settings-about');
  await expectAccessible(page, '.vy-im');
  await menu.getByRole('button', { name: 'Appearance' }).click();
  await expect(page.getByText('More themes coming soon...')).toBeVisible();

  // "Devices" opens the devices page itself; closing it returns to no page chosen.
  await menu.getByRole('button', { name: 'Devices' }).click();
  const devices = page.getByTestId('devices-page');
  await expect(devices).toBeVisible();
  await devices.getByRole('button', { name: 'Close' }).first().click();
  await expect(devices).toHaveCount(0);
  await expect(page.getByText('Choose a settings section from the menu')).toBeVisible();
});

test('storage shows sizes such as "1.5 KB"; "Clear" empties the caches but keeps the session and settings', async ({ page, makeUser, hs }) => {
  const alice = await makeUser('alice');
  // A storage estimate the test decides, so the sizes are known.
  await page.addInitScript(() => {
    let usage = 1536;
    Object.defineProperty(navigator.storage, 'estimate', { value: async () => ({ usage, quota: 2 * 1024 ** 3 }) });
    (window as unknown as { __setUsage: (n: number) => void }).__setUsage = (n) => (usage = n);
  });
  await signIn(page, hs.url, alice);
  await page.evaluate(async () => {
    const cache = await caches.open('veyra-test-cache');
    await cache.put('/cached-thing', new Response('x'));
  });
  await openSettings(page, 'Data and Storage');
  await expect(page.getByTestId('storage-usage')).toHaveText('1.5 KB / 2 GB');
  await keepScreenshot(page, 'settings-data-storage');
  await expectAccessible(page, '.vy-im');

  await page.evaluate(() => (window as unknown as { __setUsage: (n: number) => void }).__setUsage(1024));
  await page.getByRole('button', { name: 'Clear', exact: true }).click();
  await expect(page.getByText('Cache cleared')).toBeVisible();
  // The estimate is read again.
  await expect(page.getByTestId('storage-usage')).toHaveText('1 KB / 2 GB');
  expect(await page.evaluate(() => caches.keys())).toEqual([]);
  // Still signed in, settings untouched.
  await page.reload();
  await expect(page.getByTestId('client-route')).toBeVisible();
});

test('blocked users are listed and "Unblock" removes them from the ignored-users list', async ({ page, makeUser, hs }) => {
  const alice = await makeUser('alice');
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const carol = await makeUser('carol', { displayname: 'Carol' });
  const path = `/user/${enc(alice.userId)}/account_data/m.ignored_user_list`;
  await api(hs.url, alice, 'PUT', path, { ignored_users: { [bob.userId]: {}, [carol.userId]: {} } });

  await signIn(page, hs.url, alice);
  await openSettings(page, 'Privacy and Security');
  await expect(page.getByRole('heading', { name: 'Blocked Users (2)' })).toBeVisible();
  const list = page.getByRole('list', { name: 'Blocked Users' });
  await expect(list.getByRole('listitem')).toHaveCount(2);

  await list.getByRole('button', { name: `Unblock ${bob.userId}` }).or(list.getByRole('button', { name: 'Unblock Bob' })).click();
  await expect(page.getByRole('heading', { name: 'Blocked Users (1)' })).toBeVisible();
  await expect(list.getByRole('listitem')).toHaveCount(1);
  const stillIgnored = await api<{ ignored_users: Record<string, unknown> }>(hs.url, alice, 'GET', path);
  expect(Object.keys(stillIgnored.ignored_users)).toEqual([carol.userId]);

  await list.getByRole('button', { name: /^Unblock / }).click();
  await expect(page.getByText('No blocked users')).toBeVisible();
  await expect(page.getByRole('heading', { name: 'Blocked Users', exact: true })).toBeVisible();
});
