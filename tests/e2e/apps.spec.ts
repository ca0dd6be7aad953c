// The Apps section against Synapse and the app store and gateway stand-ins:
// the first-party seed, and installing and uninstalling across two devices.
import { test, expect } from './fixtures/test';
import { hsRequest } from './fixtures/api';
import { signIn } from './fixtures/session';
import { expectAccessible, keepScreenshot } from './fixtures/screens';
import { gatewayStats, installedRow, openAppsSection, openInstalledApp, openStorePage, showTab, waitForAppPlatform, type WithAppsHooks } from './appsHelpers';

const accountData = (hsUrl: string, user: { userId: string; accessToken: string }, type: string) =>
  hsRequest<Record<string, unknown>>(hsUrl, user, 'GET', `/_matrix/client/v3/user/${encodeURIComponent(user.userId)}/account_data/${type}`);

const grantsOf = (page: import('@playwright/test').Page, appId: string) =>
  page.evaluate((id) => (window as unknown as WithAppsHooks).__veyraTest.apps.permissions.getState().getAppPermissions(id).map((g) => `${g.permission}:${g.status}`).sort(), appId);

test('a new account gets the first-party apps and the seed version once; a second start writes nothing', async ({ pageA, hs, makeUser }) => {
  const alice = await makeUser('alice');
  await signIn(pageA, hs.url, alice);
  await waitForAppPlatform(pageA);

  const seed = await accountData(hs.url, alice, 'io.veyra.sys.bootstrap_version');
  expect(seed.body.version).toBe(2);
  expect(Date.parse(String(seed.body.completedAt))).not.toBeNaN();
  const installed = (await accountData(hs.url, alice, 'io.veyra.sys.installed_apps')).body as { apps: Record<string, { order: number; author: string }>; pinnedAppIds: string[] };
  expect(Object.keys(installed.apps).sort()).toEqual(['io.veyra.ai', 'io.veyra.store']);
  expect(installed.apps['io.veyra.ai'].order).toBe(1);
  expect(installed.apps['io.veyra.store'].order).toBe(2);
  expect(installed.apps['io.veyra.ai'].author).toBe('Veyra Inc');

  await openAppsSection(pageA);
  await expect(pageA.getByText('2 installed')).toBeVisible();
  await expect(installedRow(pageA, 'AI')).toBeVisible();
  await expect(installedRow(pageA, 'Store')).toBeVisible();

  // A second start: nothing of the platform is written.
  const writes: string[] = [];
  pageA.on('request', (request) => {
    if (request.method() === 'PUT' && request.url().includes('/account_data/io.veyra.sys.')) writes.push(request.url());
  });
  await pageA.reload();
  await waitForAppPlatform(pageA);
  await openAppsSection(pageA);
  await expect(installedRow(pageA, 'Store')).toBeVisible();
  expect(writes).toEqual([]);
});

test('an app installed on one device appears on the other; uninstalling removes it on both and revokes its grants', async ({ pageA, pageB, hs, makeUser }) => {
  const alice = await makeUser('alice');
  await signIn(pageA, hs.url, alice, { deviceName: 'device A' });
  await signIn(pageB, hs.url, alice, { deviceName: 'device B' });
  await Promise.all([waitForAppPlatform(pageA), waitForAppPlatform(pageB)]);

  // Device A: the store lists the app; the dialog shows what it asks for.
  await openAppsSection(pageA);
  await showTab(pageA, 'Store');
  await expect(pageA.getByRole('heading', { name: 'Veyra Store' })).toBeVisible();
  await openStorePage(pageA, 'Unit Converter');
  await pageA.getByRole('button', { name: 'Install', exact: true }).click();
  const dialog = pageA.getByRole('dialog', { name: 'Install App' });
  await expect(dialog.getByText('Requested Permissions')).toBeVisible();
  await expect(dialog.getByRole('region', { name: 'Storage' })).toContainText('Read Storage');
  await expect(dialog.getByRole('region', { name: 'Storage' })).toContainText('Write Storage');
  await expect(dialog.getByText('Developer: Sample Labs')).toBeVisible();
  await keepScreenshot(pageA, 'apps-install-dialog');
  await expectAccessible(pageA, '[role="dialog"]');
  await dialog.getByRole('button', { name: 'Install' }).click();
  await expect(dialog).toBeHidden();
  await expect(pageA.getByRole('button', { name: 'Open', exact: true })).toBeVisible();
  expect(await grantsOf(pageA, 'dev.sample.converter')).toEqual(['storage.read:granted', 'storage.write:granted']);
  await keepScreenshot(pageA, 'apps-store-app-page');
  await expectAccessible(pageA);

  // Device B: the app arrives with the next sync; opening it grants what its manifest declares there.
  await openAppsSection(pageB);
  await expect(installedRow(pageB, 'Unit Converter')).toBeVisible();
  await openInstalledApp(pageB, 'Unit Converter');
  await expect(pageB.getByRole('heading', { name: 'Unit Converter' }).last()).toBeVisible();
  await expect(pageB.getByText('10 km = 6.2137119 mi')).toBeVisible();
  expect(await grantsOf(pageB, 'dev.sample.converter')).toEqual(['storage.read:granted', 'storage.write:granted']);
  await keepScreenshot(pageB, 'apps-app-window');
  await expectAccessible(pageB);

  // Device A uninstalls from its list.
  await showTab(pageA, 'My');
  const row = pageA.locator('li[data-app-id="dev.sample.converter"]');
  await row.getByRole('button', { name: 'Actions for Unit Converter' }).click();
  await pageA.getByRole('menuitem', { name: 'Uninstall' }).click();
  await expect(row).toBeHidden();
  expect(await grantsOf(pageA, 'dev.sample.converter')).toEqual(['storage.read:revoked', 'storage.write:revoked']);

  // Device B: gone from the list, the open window closes, and the grants there are revoked too.
  await expect(installedRow(pageB, 'Unit Converter')).toBeHidden();
  await expect(pageB.getByText('Select an app in the left panel')).toBeVisible();
  await expect.poll(() => grantsOf(pageB, 'dev.sample.converter')).toEqual(['storage.read:revoked', 'storage.write:revoked']);

  // The gateway heard of the install and the uninstall, for this user.
  const { stats } = await gatewayStats();
  const mine = stats.filter((s) => s.userId === alice.userId && s.appId === 'dev.sample.converter').map((s) => s.action);
  expect(mine).toEqual(expect.arrayContaining(['install', 'launch', 'uninstall']));
});
