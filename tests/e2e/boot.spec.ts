// Start of the client: redirects, the configuration file, hash routing,
// the feature check and the service-worker policy.
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures/test';

const loginScreen = (page: Page) => page.getByTestId('login-screen');

async function storeSession(page: Page) {
  await page.goto('/login');
  // Other hooks may set up the object first: wait for the session's.
  await page.waitForFunction(() => Boolean(window.__veyraTest?.session));
  await page.evaluate(() =>
    window.__veyraTest!.session.setFallbackSession('syt_token', 'DEVICE', '@alice:localhost', 'http://127.0.0.1:1'),
  );
}

test.describe('boot and routes', () => {
  test('a fresh profile opening "/" lands on the login screen and remembers "/"', async ({ page }) => {
    await page.goto('/');
    await expect(loginScreen(page)).toBeVisible();
    await expect(page.getByRole('heading', { name: 'Sign In' })).toBeVisible();
    expect(new URL(page.url()).pathname).toBe('/login');
    expect(await page.evaluate(() => sessionStorage.getItem('after_login_redirect_url'))).toBe('/');
    await expect(page.locator('body')).toHaveClass(/veyra-ui/);
    await expect(page.locator('body')).toHaveClass(/veyra-theme-dark/);
  });

  test('an unknown path without a session goes to the login screen', async ({ page }) => {
    await page.goto('/some/deep/path?x=1');
    await expect(loginScreen(page)).toBeVisible();
    expect(new URL(page.url()).pathname).toBe('/login');
    expect(await page.evaluate(() => sessionStorage.getItem('after_login_redirect_url'))).toBeNull();
  });

  test('with a stored session "/", "/login" and unknown paths go to the messenger', async ({ page }) => {
    await storeSession(page);
    for (const path of ['/', '/login', '/reset-password', '/nowhere']) {
      await page.goto(path);
      await expect(page.getByTestId('client-route')).toBeVisible();
      expect(new URL(page.url()).pathname, path).toBe('/im');
    }
  });

  test('the messenger without a session goes to the login screen', async ({ page }) => {
    await page.goto('/im');
    await expect(loginScreen(page)).toBeVisible();
    expect(new URL(page.url()).pathname).toBe('/login');
  });

  test('a missing configuration file shows the error dialog; Retry asks again, Continue proceeds', async ({ page }) => {
    let requests = 0;
    await page.route('**/config.json', (route) => {
      requests += 1;
      return route.fulfill({ status: 404, body: 'not found' });
    });
    await page.goto('/');
    const dialog = page.getByRole('alertdialog', { name: 'Failed to load client configuration file.' });
    await expect(dialog).toBeVisible();
    await expect(dialog).toContainText('HTTP 404');
    await dialog.getByRole('button', { name: 'Retry' }).click();
    await expect.poll(() => requests).toBe(2);
    await expect(dialog).toBeVisible();
    await dialog.getByRole('button', { name: 'Continue' }).click();
    await expect(loginScreen(page)).toBeVisible();
    expect(requests).toBe(2);
  });

  test('a configuration body that is not JSON counts as empty', async ({ page }) => {
    await page.route('**/config.json', (route) => route.fulfill({ status: 200, body: '<html>oops</html>' }));
    await page.goto('/');
    await expect(loginScreen(page)).toBeVisible();
  });

  test('hash routing with a basename from the configuration', async ({ page }) => {
    await page.route('**/config.json', (route) =>
      route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ routing: { hash: true, basename: '/app' } }) }),
    );
    await page.goto('/');
    await expect(loginScreen(page)).toBeVisible();
    expect(new URL(page.url()).hash).toBe('#/app/login');
    expect(new URL(page.url()).pathname).toBe('/');

    await page.goto('/#/app/reset-password?email=a%40b.c');
    await expect(page.getByTestId('reset-password-screen')).toBeVisible();
    expect(new URL(page.url()).hash).toBe('#/app/reset-password?email=a%40b.c');

    await page.goto('/#/app/somewhere/else');
    await expect(loginScreen(page)).toBeVisible();
    expect(new URL(page.url()).hash).toBe('#/app/login');
  });

  test('without IndexedDB the feature check replaces the client', async ({ page }) => {
    await page.addInitScript(() => Object.defineProperty(window, 'indexedDB', { value: undefined }));
    let configLoaded = false;
    page.on('request', (r) => {
      if (r.url().endsWith('/config.json')) configLoaded = true;
    });
    await page.goto('/');
    const dialog = page.getByRole('alertdialog', { name: 'Missing Browser Feature' });
    await expect(dialog).toBeVisible();
    await expect(dialog).toContainText('No IndexedDB support found.');
    await expect(dialog.getByRole('link', { name: 'What is IndexedDB?' })).toHaveAttribute('href', /IndexedDB/);
    await expect(loginScreen(page)).toHaveCount(0);
    // The check and the configuration load start side by side.
    expect(configLoaded).toBe(true);
  });
});

test.describe('service workers', () => {
  test('a browser registers "/sw.js"', async ({ page }) => {
    await page.goto('/');
    await expect(loginScreen(page)).toBeVisible();
    const scope = await page.evaluate(async () => (await navigator.serviceWorker.ready).scope);
    expect(new URL(scope).pathname).toBe('/');
    const version = await page.evaluate(
      () =>
        new Promise<unknown>((resolve) => {
          navigator.serviceWorker.addEventListener('message', (e) => resolve(e.data), { once: true });
          void navigator.serviceWorker.ready.then((r) => r.active!.postMessage({ type: 'GET_VERSION' }));
        }),
    );
    expect(version).toEqual({ type: 'VERSION', version: '0.0.90' });
  });

  test('inside the desktop shell a worker left from a browser visit is removed with one reload', async ({ page }) => {
    await page.goto('/');
    await page.evaluate(async () => navigator.serviceWorker.ready);
    await page.evaluate(() => caches.open('left-over'));

    // Same profile, now as the shell: its bridge exists before any page script.
    await page.addInitScript(() => {
      (window as unknown as { __VEYRA_IPC__: object }).__VEYRA_IPC__ = {};
      sessionStorage.setItem('boots', String(Number(sessionStorage.getItem('boots') ?? '0') + 1));
    });
    await page.goto('/');
    // The reload may tear down the page mid-question; ask again then.
    const boots = () => page.evaluate(() => sessionStorage.getItem('boots')).catch(() => null);
    await expect.poll(boots, { timeout: 15_000 }).toBe('2');
    await page.waitForLoadState('load');
    await expect(loginScreen(page)).toBeVisible();
    expect(await page.evaluate(async () => (await navigator.serviceWorker.getRegistrations()).length)).toBe(0);
    expect(await page.evaluate(() => caches.keys())).toEqual([]);
    // No further reloads once nothing is left.
    await page.waitForTimeout(1500);
    expect(await boots()).toBe('2');
  });
});
