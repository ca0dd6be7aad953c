// The anonymous browser against Synapse and the browser-service stand-in:
// "Connecting…" while the session is made, frames painted as they arrive,
// navigation from the address bar, clicks mapped onto a 1280 × 720 viewport,
// and a country change that ends the old session at the service first.
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures/test';
import { signIn } from './fixtures/session';
import { expectAccessible, keepScreenshot } from './fixtures/screens';
import { browserControl, browserEvents, openAppsSection, waitForAppPlatform } from './appsHelpers';

const browser = (page: Page) => page.getByTestId('anon-browser');
const framesPainted = (page: Page) => page.getByTestId('anon-browser-screen').evaluate((c) => Number((c as HTMLCanvasElement).dataset.frames ?? 0));

/** Resizes the window so that the browser's stage is exactly `width` × `height`. */
async function fitStage(page: Page, width: number, height: number) {
  for (let i = 0; i < 3; i++) {
    const box = (await page.getByTestId('anon-browser-stage').boundingBox())!;
    if (Math.round(box.width) === width && Math.round(box.height) === height) return;
    const size = page.viewportSize()!;
    await page.setViewportSize({ width: size.width + width - Math.round(box.width), height: size.height + height - Math.round(box.height) });
  }
}

test('the anonymous browser connects, paints frames, navigates, sends clicks in viewport pixels and changes country', async ({ pageA, hs, makeUser }) => {
  const alice = await makeUser('alice');
  await signIn(pageA, hs.url, alice);
  await waitForAppPlatform(pageA);
  await openAppsSection(pageA);
  await pageA.getByTestId('browser-launcher').click();
  await expect(browser(pageA).getByRole('heading', { name: 'Browser' })).toBeVisible();
  await expect(pageA.getByTestId('apps-sidebar')).toHaveCount(0);
  await expect(browser(pageA).getByRole('combobox', { name: 'Exit country' }).locator('option')).toHaveText(['Auto', 'DE', 'NL', 'US']);
  await fitStage(pageA, 1280, 720);

  // "Connecting…" while the service holds the session back, then frames.
  await browserControl('hold', { on: true });
  try {
    await browser(pageA).getByRole('button', { name: 'Start' }).click();
    await expect(browser(pageA).getByText('Connecting…')).toBeVisible();
  } finally {
    await browserControl('hold', { on: false });
  }
  await expect(browser(pageA).getByText('Connecting…')).toBeHidden();
  await expect.poll(() => framesPainted(pageA)).toBeGreaterThan(0);
  const painted = await framesPainted(pageA);
  await expect.poll(() => framesPainted(pageA)).toBeGreaterThan(painted);
  const [created] = (await browserEvents(alice.userId)).filter((e) => e.kind === 'create');
  expect(created).toMatchObject({ url: 'https://duckduckgo.com/', width: 1280, height: 720, requestedCountry: '' });
  await keepScreenshot(pageA, 'anon-browser');
  await expectAccessible(pageA, '[data-testid="anon-browser"]');

  // Typing an address navigates the remote session; the bar follows the page.
  const bar = browser(pageA).getByRole('textbox', { name: 'Address or search' });
  await bar.fill('example.org');
  await bar.press('Enter');
  await expect.poll(async () => (await browserEvents(alice.userId)).filter((e) => e.message?.type === 'navigate').map((e) => e.message?.url)).toEqual(['https://example.org']);
  await expect(bar).toHaveValue('https://example.org');
  await expect(browser(pageA).getByRole('button', { name: 'Go' })).toBeVisible();

  // Clicks in viewport pixels: the stage is 1280 × 720, as is the session's viewport.
  const stage = pageA.getByTestId('anon-browser-screen');
  await stage.click({ position: { x: 640, y: 360 } });
  await stage.click({ position: { x: 100, y: 50 }, button: 'right' });
  const downs = async () => (await browserEvents(alice.userId)).filter((e) => e.message?.type === 'mouse' && e.message.action === 'down').map((e) => [e.message!.x, e.message!.y, e.message!.button]);
  await expect.poll(downs).toEqual([
    [640, 360, 'left'],
    [100, 50, 'right'],
  ]);
  // The surface has the keyboard: keys go to the remote page.
  await pageA.keyboard.type('hi');
  await expect.poll(async () => (await browserEvents(alice.userId)).filter((e) => e.message?.type === 'key' && e.message.action === 'down').map((e) => e.message!.text)).toEqual(['h', 'i']);

  // A new country: the old session is deleted before the new one is created there.
  await browser(pageA).getByRole('combobox', { name: 'Exit country' }).selectOption('nl');
  await expect.poll(async () => (await browserEvents(alice.userId)).filter((e) => e.kind === 'create').length).toBe(2);
  const lifecycle = (await browserEvents(alice.userId)).filter((e) => e.kind === 'create' || e.kind === 'delete');
  expect(lifecycle.map((e) => [e.kind, e.sessionId === created.sessionId ? 'first' : 'second', e.status ?? e.country])).toEqual([
    ['create', 'first', 'de'],
    ['delete', 'first', 200],
    ['create', 'second', 'nl'],
  ]);
  expect(lifecycle[2]).toMatchObject({ url: 'https://example.org' });
  await expect.poll(() => framesPainted(pageA)).toBeGreaterThan(0);

  // Closing ends the session at the service and gives the main area back.
  await browser(pageA).getByRole('button', { name: 'Close' }).click();
  await expect(browser(pageA)).toHaveCount(0);
  await expect(pageA.getByTestId('apps-sidebar')).toBeVisible();
  await expect.poll(async () => (await browserEvents(alice.userId)).filter((e) => e.kind === 'delete' && e.status === 200).length).toBe(2);
});

test('a country change whose deletion fails twice still ends up with one new session, and says so in the log', async ({ pageA, hs, makeUser }) => {
  const alice = await makeUser('alice');
  await signIn(pageA, hs.url, alice);
  await waitForAppPlatform(pageA);
  const errors: string[] = [];
  pageA.on('console', (msg) => msg.type() === 'error' && errors.push(msg.text()));
  await openAppsSection(pageA);
  await pageA.getByTestId('browser-launcher').click();
  await browser(pageA).getByRole('button', { name: 'Start' }).click();
  await expect.poll(() => framesPainted(pageA)).toBeGreaterThan(0);

  await browserControl('fail-deletes', { count: 2 });
  await browser(pageA).getByRole('combobox', { name: 'Exit country' }).selectOption('us');
  await expect.poll(async () => (await browserEvents(alice.userId)).filter((e) => e.kind === 'create').length).toBe(2);
  const lifecycle = (await browserEvents(alice.userId)).filter((e) => e.kind === 'create' || e.kind === 'delete');
  expect(lifecycle.map((e) => [e.kind, e.status ?? e.country])).toEqual([
    ['create', 'de'],
    ['delete', 500],
    ['delete', 500],
    ['create', 'us'],
  ]);
  expect(errors.some((text) => text.includes('[AnonBrowser]') && text.includes('could not be deleted'))).toBe(true);
  await expect.poll(() => framesPainted(pageA)).toBeGreaterThan(0);
});
