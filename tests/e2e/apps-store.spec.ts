// The store and the installed list against Synapse and the store stand-in:
// the home with recommendations and categories, search, the app page with
// its install dialog and "Remove", pinned apps reordered by dragging (kept in
// account data, so across a reload and on a second device), and the archive.
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures/test';
import { hsRequest } from './fixtures/api';
import { signIn } from './fixtures/session';
import { expectAccessible, keepScreenshot } from './fixtures/screens';
import { installByHook, installedRow, openAppsSection, openStorePage, showTab, waitForAppPlatform, type WithAppsHooks } from './appsHelpers';

const grantsOf = (page: Page, appId: string) =>
  page.evaluate((id) => (window as unknown as WithAppsHooks).__veyraTest.apps.permissions.getState().getAppPermissions(id).map((g) => `${g.permission}:${g.status}`).sort(), appId);

/** The names of the installed rows, top to bottom. */
const rowNames = (page: Page) => page.getByRole('list', { name: 'My Apps' }).locator('li .vy-apps-row__name').allTextContents();

async function pin(page: Page, name: string) {
  await page.getByRole('button', { name: `Actions for ${name}` }).click();
  await page.getByRole('menuitem', { name: 'Pin' }).click();
  await expect(installedRow(page, name)).toHaveAccessibleName(new RegExp(`Pinned`));
}

test('store home, search, the app page’s install dialog, and "Remove" that uninstalls and revokes', async ({ pageA, hs, makeUser }) => {
  const alice = await makeUser('alice');
  await signIn(pageA, hs.url, alice);
  await waitForAppPlatform(pageA);
  await openAppsSection(pageA);
  await showTab(pageA, 'Store');
  const store = pageA.getByTestId('store-screen');
  await expect(store.getByRole('heading', { name: 'Veyra Store' })).toBeVisible();

  // Home: the store's recommendations and a section per category.
  const recommended = store.getByRole('list', { name: 'Recommended for you' });
  await expect(recommended.getByRole('button', { name: /^Unit Converter/ })).toBeVisible();
  await expect(recommended.getByRole('button', { name: /^Room Notes/ })).toBeVisible();
  await expect(store.getByRole('heading', { name: 'Games', level: 3 })).toBeVisible();
  await expect(store.getByRole('list', { name: 'Games' }).getByRole('button', { name: /^Dice/ })).toBeVisible();
  await expect(store.getByRole('group', { name: 'Categories' }).getByRole('button', { name: 'Productivity' })).toBeVisible();
  await keepScreenshot(pageA, 'apps-store-home');
  await expectAccessible(pageA, '[data-testid="store-screen"]');

  // A category from the sidebar, then back to all.
  await pageA.getByTestId('apps-sidebar').getByRole('list', { name: 'Categories' }).getByRole('button', { name: /^Games/ }).click();
  await expect(store.getByRole('heading', { name: 'Games', level: 3 })).toBeVisible();
  await expect(store.getByRole('heading', { name: 'Recommended for you' })).toHaveCount(0);
  await store.getByRole('button', { name: 'Show all' }).click();
  await expect(store.getByRole('heading', { name: 'Recommended for you' })).toBeVisible();

  // Search by name; nothing found says so.
  await store.getByRole('searchbox', { name: 'Search apps...' }).fill('zzz-nothing');
  await expect(store.getByText('0 results for "zzz-nothing"')).toBeVisible();
  await expect(store.getByText('No apps found')).toBeVisible();
  await openStorePage(pageA, 'Room Notes');
  await expect(store.getByRole('list').filter({ hasText: 'Inline Panel' })).toContainText('Write Storage');

  // Install: the dialog lists the permissions by category, with the provider notice.
  await store.getByRole('button', { name: 'Install', exact: true }).click();
  const dialog = pageA.getByRole('dialog', { name: 'Install App' });
  await expect(dialog.getByText('Provider app — extends client functionality')).toBeVisible();
  await expect(dialog.getByRole('region', { name: 'Client' })).toContainText('Inline Panel');
  await expect(dialog.getByRole('region', { name: 'Storage' })).toContainText('Read Storage');
  await expect(dialog.getByText('Developer: Sample Labs')).toBeVisible();
  await expectAccessible(pageA, '[role="dialog"]');
  await dialog.getByRole('button', { name: 'Install' }).click();
  await expect(dialog).toBeHidden();
  await expect(store.getByRole('button', { name: 'Open', exact: true })).toBeVisible();
  expect(await grantsOf(pageA, 'dev.sample.roomnotes')).toEqual(['client.inline_panel:granted', 'storage.read:granted', 'storage.write:granted']);

  // "Remove" revokes every grant, uninstalls, and returns to the store (its search still there).
  await store.getByRole('button', { name: 'Remove', exact: true }).click();
  await expect(store.getByText('1 result for "Room Notes"')).toBeVisible();
  await expect(store.getByRole('list', { name: 'Search results' }).getByRole('img', { name: 'Installed' })).toHaveCount(0);
  expect(await grantsOf(pageA, 'dev.sample.roomnotes')).toEqual(['client.inline_panel:revoked', 'storage.read:revoked', 'storage.write:revoked']);
  await showTab(pageA, 'My');
  await expect(installedRow(pageA, 'Room Notes')).toHaveCount(0);
});

test('pinned apps dragged into the order 2, 3, 1 keep it across a reload and on a second device; the archive', async ({ pageA, pageB, hs, makeUser }) => {
  const alice = await makeUser('alice');
  await signIn(pageA, hs.url, alice);
  await waitForAppPlatform(pageA);
  for (const id of ['dev.sample.converter', 'dev.sample.dice', 'test.crash']) await installByHook(pageA, id);
  await openAppsSection(pageA);
  for (const name of ['Unit Converter', 'Dice', 'Crasher']) await pin(pageA, name);
  expect((await rowNames(pageA)).slice(0, 3)).toEqual(['Unit Converter', 'Dice', 'Crasher']);

  // The first onto the third: second, third, first.
  await pageA.locator('li[data-app-id="dev.sample.converter"]').dragTo(pageA.locator('li[data-app-id="test.crash"]'));
  await expect.poll(async () => (await rowNames(pageA)).slice(0, 3)).toEqual(['Dice', 'Crasher', 'Unit Converter']);
  await expect
    .poll(async () => (await hsRequest<{ pinnedAppIds: string[] }>(hs.url, alice, 'GET', `/_matrix/client/v3/user/${encodeURIComponent(alice.userId)}/account_data/io.veyra.sys.installed_apps`)).body.pinnedAppIds)
    .toEqual(['dev.sample.dice', 'test.crash', 'dev.sample.converter']);
  await keepScreenshot(pageA, 'apps-section');
  await expectAccessible(pageA, '[data-testid="apps-sidebar"]');

  // The keyboard moves a pinned row too (and back).
  await installedRow(pageA, 'Crasher').focus();
  await pageA.locator('li[data-app-id="test.crash"]').press('Alt+ArrowUp');
  await expect.poll(async () => (await rowNames(pageA)).slice(0, 3)).toEqual(['Crasher', 'Dice', 'Unit Converter']);
  await pageA.locator('li[data-app-id="test.crash"]').press('Alt+ArrowDown');
  await expect.poll(async () => (await rowNames(pageA)).slice(0, 3)).toEqual(['Dice', 'Crasher', 'Unit Converter']);

  await pageA.reload();
  await waitForAppPlatform(pageA);
  await openAppsSection(pageA);
  await expect.poll(async () => (await rowNames(pageA)).slice(0, 3)).toEqual(['Dice', 'Crasher', 'Unit Converter']);

  await signIn(pageB, hs.url, alice, { deviceName: 'second device' });
  await waitForAppPlatform(pageB);
  await openAppsSection(pageB);
  await expect.poll(async () => (await rowNames(pageB)).slice(0, 3)).toEqual(['Dice', 'Crasher', 'Unit Converter']);

  // Archiving unpins; the Archive tab appears and counts it.
  await pageA.getByRole('button', { name: 'Actions for Dice' }).click();
  await pageA.getByRole('menuitem', { name: 'Archive' }).click();
  await expect(pageA.getByText('1 app in archive')).toBeVisible();
  await showTab(pageA, 'Archive');
  await expect(pageA.getByTestId('apps-sidebar').getByText('1 archived')).toBeVisible();
  await expect(pageA.getByRole('list', { name: 'Archive' }).getByRole('button', { name: /^Dice v/ })).toBeVisible();
  await pageA.getByRole('button', { name: 'Actions for Dice' }).click();
  await pageA.getByRole('menuitem', { name: 'Unarchive' }).click();
  await expect(pageA.getByTestId('apps-sidebar').getByRole('group', { name: 'Apps section' }).locator('label').filter({ hasText: 'Archive' })).toHaveCount(0);
  await expect.poll(async () => (await rowNames(pageA)).slice(0, 2)).toEqual(['Crasher', 'Unit Converter']);
});
