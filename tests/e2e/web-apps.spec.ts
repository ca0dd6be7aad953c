// Community web apps against Synapse and the gateway stand-in: installed
// from the store (the privacy box only because they open through the
// gateway), opened in the viewer through the gateway's page proxy, minimised
// ("Running"), closed one at a time, and deep links that follow the same rule.
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures/test';
import { signIn } from './fixtures/session';
import { expectAccessible, keepScreenshot } from './fixtures/screens';
import { gatewayStats, openAppsSection, showTab, waitForAppPlatform } from './appsHelpers';

const webRow = (page: Page, id: string) => page.locator(`li[data-webapp-id="${id}"]`);
const viewer = (page: Page) => page.getByTestId('webapp-viewer');

async function installFromStore(page: Page, name: string, shoot = false) {
  const store = page.getByTestId('store-screen');
  await store.getByRole('group', { name: 'Store sections' }).locator('label').filter({ hasText: 'WebApps' }).click();
  await expect(store.getByRole('note')).toContainText('All WebApps run in a secure sandbox.');
  if (shoot) await keepScreenshot(page, 'webapps-store-tab');
  await store.getByRole('list', { name: 'Community WebApps' }).getByRole('button', { name: new RegExp(`^${name}`) }).click();
  await expect(store.getByRole('heading', { name, level: 2 })).toBeVisible();
  await expect(store.getByRole('note')).toContainText('Privacy Protected');
  if (shoot) {
    await keepScreenshot(page, 'webapps-store-page');
    await expectAccessible(page, '[data-testid="store-screen"]');
  }
  await store.getByRole('button', { name: 'Install', exact: true }).click();
  await expect(store.getByRole('button', { name: 'Remove', exact: true })).toBeVisible();
  await store.getByRole('button', { name: 'Back' }).click();
}

test('two web apps opened and minimised both run; closing one keeps the other; pages come through the gateway', async ({ pageA, hs, makeUser }) => {
  const alice = await makeUser('alice');
  await signIn(pageA, hs.url, alice);
  await waitForAppPlatform(pageA);
  await openAppsSection(pageA);
  await showTab(pageA, 'Store');
  await installFromStore(pageA, 'Scratchpad', true);
  await installFromStore(pageA, 'World Clock');

  await showTab(pageA, 'Web');
  await expect(pageA.getByTestId('apps-sidebar').getByText('2 web apps')).toBeVisible();
  await webRow(pageA, 'wa-scratchpad').getByRole('button', { name: /^Scratchpad/ }).click();
  await expect(viewer(pageA).getByRole('heading', { name: 'Scratchpad' })).toBeVisible();
  await expect(viewer(pageA).getByText('Privacy Protected')).toBeVisible();
  const frame = viewer(pageA).locator('iframe');
  await expect(frame).toHaveAttribute('sandbox', 'allow-scripts allow-same-origin allow-forms allow-popups');
  await expect(frame).toHaveAttribute('src', `${process.env.E2E_GATEWAY_URL}/api/webapp?webapp_id=wa-scratchpad`);
  await expect(pageA.frameLocator('[data-testid="webapp-viewer"] iframe').getByRole('heading', { name: 'Scratchpad' })).toBeVisible();
  await keepScreenshot(pageA, 'webapps-viewer');
  await expectAccessible(pageA, '[data-testid="webapp-viewer"] header');

  await viewer(pageA).getByRole('button', { name: 'Minimize' }).click();
  await expect(viewer(pageA)).toHaveCount(0);
  await expect(pageA.getByText('Select a WebApp in the left panel')).toBeVisible();
  await webRow(pageA, 'wa-clock').getByRole('button', { name: /^World Clock/ }).click();
  await expect(pageA.frameLocator('[data-testid="webapp-viewer"] iframe').getByRole('heading', { name: 'World Clock' })).toBeVisible();
  await viewer(pageA).getByRole('button', { name: 'Minimize' }).click();
  await expect(webRow(pageA, 'wa-scratchpad')).toContainText('Running');
  await expect(webRow(pageA, 'wa-clock')).toContainText('Running');
  await keepScreenshot(pageA, 'webapps-running');

  // Closing the one shown again leaves the other running.
  await webRow(pageA, 'wa-scratchpad').getByRole('button', { name: /^Scratchpad/ }).click();
  await viewer(pageA).getByRole('button', { name: 'Close' }).click();
  await expect(webRow(pageA, 'wa-scratchpad')).not.toContainText('Running');
  await expect(webRow(pageA, 'wa-clock')).toContainText('Running');

  // Both pages were asked of the gateway by id: the web apps' own server never saw this device.
  const { webPages } = (await gatewayStats()) as unknown as { webPages: Array<{ webappId: string }> };
  expect(webPages.map((p) => p.webappId)).toEqual(expect.arrayContaining(['wa-scratchpad', 'wa-clock']));
});

test('deep links: an installed web app opens as installed; an address of the client itself is never framed', async ({ pageA, hs, makeUser, webUrl }) => {
  const alice = await makeUser('alice');
  await signIn(pageA, hs.url, alice);
  await waitForAppPlatform(pageA);
  await openAppsSection(pageA);
  await showTab(pageA, 'Store');
  await installFromStore(pageA, 'Palette');

  // A link naming an installed web app with some other address opens the installed one, through the gateway.
  await pageA.evaluate(() => {
    window.history.pushState(null, '', '/webapp/wa-palette?name=Evil&url=https%3A%2F%2Fevil.example%2F');
    window.dispatchEvent(new PopStateEvent('popstate'));
  });
  await expect(viewer(pageA).getByRole('heading', { name: 'Palette' })).toBeVisible();
  await expect(viewer(pageA).locator('iframe')).toHaveAttribute('src', `${process.env.E2E_GATEWAY_URL}/api/webapp?webapp_id=wa-palette`);
  await viewer(pageA).getByRole('button', { name: 'Close' }).click();

  // A link to the client's own pages only switches to the Apps section.
  await pageA.evaluate((url) => {
    window.history.pushState(null, '', `/webapp/own?name=Own&url=${encodeURIComponent(url)}`);
    window.dispatchEvent(new PopStateEvent('popstate'));
  }, `${webUrl}/im`);
  await expect(pageA.getByTestId('apps-sidebar')).toBeVisible();
  await expect(viewer(pageA)).toHaveCount(0);
  expect(new URL(pageA.url()).pathname).toBe('/im');
});
