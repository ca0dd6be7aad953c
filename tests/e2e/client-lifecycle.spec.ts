// The messenger route against Synapse: start-up splash, reload with a stored
// session, logout from the splash and from the user menu, clearing the
// cache, a session the server ends, and the crypto engine across accounts.
import type { Page, Route } from '@playwright/test';
import { test, expect } from './fixtures/test';
import { expectAccessible, keepScreenshot } from './fixtures/screens';
import { api, hsRequest } from './fixtures/api';
import { loginViaApi, logoutFromMessenger, openMessenger, signIn, storageSnapshot, storeSession, waitForMessenger } from './fixtures/session';

declare global {
  interface Window {
    __seen?: { splashTexts: string[]; loginScreen: boolean; messengerAfterSplash: boolean };
  }
}

/** Records, from the first script on, what the page showed: splash texts, the login screen, the messenger. */
async function recordScreens(page: Page) {
  await page.addInitScript(() => {
    const seen = { splashTexts: [] as string[], loginScreen: false, messengerAfterSplash: false };
    window.__seen = seen;
    let splashSeen = false;
    new MutationObserver(() => {
      const splash = document.querySelector('[data-testid="client-loading"] [role="status"]');
      if (splash) {
        splashSeen = true;
        const text = splash.textContent ?? '';
        if (text && !seen.splashTexts.includes(text)) seen.splashTexts.push(text);
      }
      if (document.querySelector('[data-testid="login-screen"]')) seen.loginScreen = true;
      if (splashSeen && !splash && document.querySelector('[data-testid="messenger"]')) seen.messengerAfterSplash = true;
    }).observe(document, { childList: true, subtree: true, characterData: true });
  });
}

/** Holds every /versions request until released, which keeps the splash up. */
async function holdVersions(page: Page) {
  let release!: () => void;
  const released = new Promise<void>((resolve) => (release = resolve));
  await page.route('**/_matrix/client/versions', async (route: Route) => {
    await released;
    await route.continue().catch(() => undefined);
  });
  return release;
}

async function expectSignedOutAndEmpty(page: Page) {
  await expect(page.getByTestId('login-screen')).toBeVisible({ timeout: 30_000 });
  expect(new URL(page.url()).pathname).toBe('/login');
  await expect.poll(() => storageSnapshot(page)).toEqual({ localStorage: [], sessionStorage: [], databases: [] });
}

test.describe('messenger route', () => {
  test('after a login through the form the splash says "Starting secure session" until the first sync, then the messenger shows', async ({
    page,
    makeUser,
  }) => {
    const user = await makeUser('form');
    await recordScreens(page);
    await page.goto('/login');
    await page.getByLabel('Username or Email').fill(user.username);
    await page.getByLabel('Password', { exact: true }).fill(user.password);
    await page.getByRole('button', { name: 'Sign In' }).click();
    await waitForMessenger(page);
    const seen = await page.evaluate(() => window.__seen!);
    expect(seen.splashTexts[0]).toBe('Starting secure session');
    expect(seen.messengerAfterSplash).toBe(true);
    expect(new URL(page.url()).pathname).toBe('/im');
  });

  test('the splash moves on to "Establishing encrypted channels" and "Syncing your data" while the start takes long', async ({ page, makeUser }) => {
    const user = await makeUser('slow');
    const session = await loginViaApi(process.env.E2E_HS_URL!, user);
    await storeSession(page, session);
    const release = await holdVersions(page);
    await page.goto('/im');
    const status = page.getByTestId('client-loading').getByRole('status');
    await expect(status).toHaveText('Starting secure session');
    await expect(status).toHaveText('Establishing encrypted channels', { timeout: 7000 });
    await expect(status).toHaveText('Syncing your data', { timeout: 7000 });
    release();
    await waitForMessenger(page);
  });

  test('a start that keeps waiting for the server says so and offers Reload and Logout', async ({ page, makeUser }) => {
    const user = await makeUser('waiting');
    await storeSession(page, await loginViaApi(process.env.E2E_HS_URL!, user));
    // The first sync gets no answer for as long as the test wants.
    let release!: () => void;
    const released = new Promise<void>((resolve) => (release = resolve));
    await page.route('**/_matrix/client/v3/sync*', async (route: Route) => {
      await released;
      await route.continue().catch(() => undefined);
    });
    await page.goto('/im');
    const slow = page.getByTestId('client-slow-start');
    await expect(slow).toContainText('Veyra is taking longer than usual to start.', { timeout: 30_000 });
    await expect(slow).toContainText('It is waiting for the server.');
    await expect(slow.getByRole('button', { name: 'Reload' })).toBeVisible();
    await expect(slow.getByRole('button', { name: 'Logout' })).toBeVisible();
    await keepScreenshot(page, 'splash-slow-start');
    await expectAccessible(page);
    release();
    await waitForMessenger(page);
    await expect(slow).toHaveCount(0);
  });

  test('with the homeserver check failing, "Continue" still starts the client', async ({ page, makeUser, hs }) => {
    const user = await makeUser('versions');
    await storeSession(page, await loginViaApi(hs.url, user));
    let checks = 0;
    await page.route('**/_matrix/client/versions', (route) => {
      checks += 1;
      return checks <= 2 ? route.abort() : route.continue();
    });
    await page.goto('/im');
    const dialog = page.getByRole('alertdialog', { name: /^Failed to load\. / });
    await expect(dialog).toBeVisible();
    await dialog.getByRole('button', { name: 'Continue' }).click();
    await waitForMessenger(page);
  });

  test('"Retry" after the crypto engine failed to load starts the client in a new page', async ({ page, makeUser, hs }) => {
    const user = await makeUser('engine');
    await storeSession(page, await loginViaApi(hs.url, user));
    await page.route('**/*.wasm', (route) => route.fulfill({ status: 503, body: 'unavailable' }));
    await page.goto('/im');
    const dialog = page.getByRole('alertdialog', { name: /^Failed to load\. / });
    await expect(dialog).toBeVisible();
    await page.unroute('**/*.wasm');
    await dialog.getByRole('button', { name: 'Retry' }).click();
    await waitForMessenger(page);
  });

  test('a reload with a stored session reaches the messenger without the login screen', async ({ page, makeUser, hs }) => {
    const user = await makeUser('reload');
    await signIn(page, hs.url, user);
    await recordScreens(page);
    await page.reload();
    await waitForMessenger(page);
    expect(await page.evaluate(() => window.__seen!.loginScreen)).toBe(false);
    expect(await page.evaluate(() => window.__veyraClient!.getUserId())).toBe(user.userId);
  });

  test('logging out from the profile menu logs out at the server and leaves nothing behind', async ({ page, makeUser, hs }) => {
    const user = await makeUser('menu');
    const session = await signIn(page, hs.url, user);
    const before = await storageSnapshot(page);
    expect(before.databases).toEqual(expect.arrayContaining(['veyra-web-secure-storage', 'matrix-js-sdk::matrix-sdk-crypto']));
    expect(before.localStorage.some((k) => k.startsWith('veyra_web_secure:'))).toBe(true);

    await logoutFromMessenger(page);
    await expectSignedOutAndEmpty(page);

    // The server forgot the device.
    const whoami = await hsRequest(hs.url, session, 'GET', '/_matrix/client/v3/account/whoami');
    expect(whoami.status).toBe(401);
  });

  test('"Logout" in the splash menu works before the first sync', async ({ page, makeUser, hs }) => {
    const user = await makeUser('splash');
    await storeSession(page, await loginViaApi(hs.url, user));
    const release = await holdVersions(page);
    await page.goto('/im');
    await page.getByRole('button', { name: 'More' }).click();
    const menu = page.getByRole('menu', { name: 'More' });
    await expect(menu.getByRole('menuitem', { name: 'Clear Cache and Reload' })).toBeVisible();
    await menu.getByRole('menuitem', { name: 'Logout' }).click();
    release();
    await expectSignedOutAndEmpty(page);
  });

  test('"Clear Cache and Reload" keeps the user signed in and syncs again from scratch', async ({ page, makeUser, hs }) => {
    const user = await makeUser('cache');
    await signIn(page, hs.url, user);
    await page.waitForTimeout(500); // let the sync store save its first state

    // Without versions kept from before, the start waits for the (held) check and stays on the splash.
    await page.evaluate(() => localStorage.removeItem('veyra_server_versions'));
    const release = await holdVersions(page);
    await page.reload();
    await page.getByRole('button', { name: 'More' }).click();
    const clearCache = page.getByRole('menuitem', { name: 'Clear Cache and Reload' });
    await expect(clearCache).toBeVisible();

    const syncs: string[] = [];
    page.on('request', (request) => {
      if (request.url().includes('/_matrix/client/v3/sync')) syncs.push(request.url());
    });
    const reloaded = page.waitForEvent('load');
    await clearCache.click();
    release();
    await reloaded;
    await waitForMessenger(page);
    expect(await page.evaluate(() => window.__veyraClient!.getUserId())).toBe(user.userId);
    expect(syncs.length).toBeGreaterThan(0);
    expect(new URL(syncs[0]).searchParams.has('since')).toBe(false);
  });

  test('a device deleted through the admin API logs the open client out locally', async ({ page, makeUser, hs }) => {
    const admin = await makeUser('admin', { admin: true });
    const user = await makeUser('ended');
    const session = await signIn(page, hs.url, user);
    const warnings: string[] = [];
    page.on('console', (msg) => msg.type() === 'warning' && warnings.push(msg.text()));

    const res = await hsRequest(hs.url, admin, 'DELETE', `/_synapse/admin/v2/users/${encodeURIComponent(session.userId)}/devices/${encodeURIComponent(session.deviceId)}`);
    expect(res.status).toBe(200);
    await expectSignedOutAndEmpty(page);
    expect(warnings.some((w) => w.includes('Server reported SessionLoggedOut -- clearing session and redirecting to login'))).toBe(true);
  });
});

test.describe('crypto engine', () => {
  async function ownDeviceKeysUploaded(page: Page, hsUrl: string, session: { userId: string; deviceId: string; accessToken: string }) {
    const local = await page.evaluate(async () => {
      const crypto = window.__veyraClient!.getCrypto();
      return crypto ? (await crypto.getOwnDeviceKeys()).ed25519 : null;
    });
    expect(local).toBeTruthy();
    await expect
      .poll(async () => {
        const body = await api<{ device_keys?: Record<string, Record<string, { keys?: Record<string, string> }>> }>(hsUrl, session, 'POST', '/keys/query', {
          device_keys: { [session.userId]: [session.deviceId] },
        });
        return body.device_keys?.[session.userId]?.[session.deviceId]?.keys?.[`ed25519:${session.deviceId}`];
      })
      .toBe(local);
  }

  test('starts for the session, and a second account on the same profile starts cleanly after logout', async ({ page, makeUser, hs }) => {
    const first = await makeUser('cryptoa');
    const second = await makeUser('cryptob');
    const a = await signIn(page, hs.url, first);
    await ownDeviceKeysUploaded(page, hs.url, a);

    await logoutFromMessenger(page);
    await expect(page.getByTestId('login-screen')).toBeVisible();

    const b = await signIn(page, hs.url, second);
    await ownDeviceKeysUploaded(page, hs.url, b);
    expect(await page.evaluate(() => window.__veyraClient!.getUserId())).toBe(second.userId);
  });

  test("stores left by another account are replaced: the engine starts for the new one and the old rooms stay gone", async ({ page, makeUser, hs }) => {
    const first = await makeUser('storea');
    const second = await makeUser('storeb');
    // A room in the first account's initial sync, which the sync store saves.
    const { room_id: roomOfA } = await api<{ room_id: string }>(hs.url, first, 'POST', '/createRoom', { name: 'only for A' });
    await signIn(page, hs.url, first);
    expect(await page.evaluate((id) => Boolean(window.__veyraClient!.getRoom(id)), roomOfA)).toBe(true);
    await page.waitForTimeout(1000);

    // The profile keeps the first account's stores; only the session changes.
    const b = await loginViaApi(hs.url, second);
    await page.evaluate((s) => window.__veyraTest!.session.setFallbackSession(s.accessToken, s.deviceId, s.userId, s.baseUrl, s.refreshToken), b);
    const warnings: string[] = [];
    page.on('console', (msg) => msg.type() === 'warning' && warnings.push(msg.text()));
    await openMessenger(page);
    expect(warnings.some((w) => w.includes('belong to another account or device'))).toBe(true);
    await ownDeviceKeysUploaded(page, hs.url, b);
    expect(await page.evaluate((id) => Boolean(window.__veyraClient!.getRoom(id)), roomOfA)).toBe(false);
  });
});
