// Login against the run's Synapse: password (name and full user id), the
// failure texts the server's real answers produce, token login, the server
// choice, About, and clearing local data.
import type { Page, Request } from '@playwright/test';
import { admin } from './fixtures/mail';
import { test, expect } from './fixtures/test';

const SECURE_PREFIX = 'veyra_web_secure:';

async function fillLogin(page: Page, user: string, password: string) {
  await page.getByLabel('Username or Email').fill(user);
  await page.getByLabel('Password', { exact: true }).fill(password);
  await page.getByRole('button', { name: 'Sign In' }).click();
}

/** Serves a changed "/config.json" (the build's own one offers and allows only "localhost"). */
async function withConfig(page: Page, homeserver: Record<string, unknown>) {
  await page.route('**/config.json', (route) =>
    route.fulfill({ contentType: 'application/json', body: JSON.stringify({ homeserver, routing: { hash: false, basename: '/' } }) }),
  );
}

const loginError = (page: Page) => page.getByTestId('login-error');

test.describe('password login', () => {
  test('with a user name lands on "/im", stores the session encrypted, and survives a reload', async ({ page, makeUser }) => {
    const user = await makeUser('pwlogin');
    await page.goto('/');
    await expect(page.getByTestId('login-screen')).toBeVisible();
    const answer = page.waitForResponse((r) => r.url().endsWith('/_matrix/client/v3/login') && r.request().method() === 'POST');
    await fillLogin(page, user.username, user.password);
    const response = await answer;
    const sent = response.request().postDataJSON() as Record<string, unknown>;
    expect(sent).toMatchObject({
      type: 'm.login.password',
      identifier: { type: 'm.id.user', user: user.username },
      refresh_token: true,
      initial_device_display_name: 'Veyra Web Client',
    });
    const body = (await response.json()) as { access_token: string; refresh_token: string; device_id: string };
    await expect(page).toHaveURL(/\/im$/);

    const stored = await page.evaluate((prefix) => {
      const items: Record<string, string> = {};
      for (const key of Object.keys(localStorage)) if (key.startsWith(prefix)) items[key.slice(prefix.length)] = localStorage.getItem(key)!;
      return items;
    }, SECURE_PREFIX);
    expect(Object.keys(stored).sort()).toEqual(['veyra_access_token', 'veyra_device_id', 'veyra_hs_base_url', 'veyra_refresh_token', 'veyra_user_id']);
    for (const value of Object.values(stored)) {
      expect(value).not.toContain(body.access_token);
      expect(value).not.toContain(user.userId);
    }
    expect(JSON.stringify(await page.evaluate(() => ({ ...localStorage })))).not.toContain(body.access_token);

    await page.reload();
    await expect(page).toHaveURL(/\/im$/);
    const session = await page.evaluate(() => window.__veyraTest!.session.loadFallbackSession());
    expect(session).toMatchObject({ userId: user.userId, deviceId: body.device_id, accessToken: body.access_token, refreshToken: body.refresh_token });
  });

  test('with a full Matrix ID resolves the server and lands on "/im"', async ({ page, makeUser, hs }) => {
    const user = await makeUser('mxid');
    await page.goto('/login');
    const discovery = page.waitForRequest((r) => r.url() === `${hs.url}/.well-known/matrix/client`);
    await fillLogin(page, user.userId, user.password);
    await discovery;
    await expect(page).toHaveURL(/\/im$/);
    expect(await page.evaluate(() => window.__veyraTest!.session.loadFallbackSession().then((s) => s?.userId))).toBe(user.userId);
  });

  test('a wrong password and a deactivated account show their own texts', async ({ page, makeUser, hs }) => {
    const user = await makeUser('wrongpw');
    const root = await makeUser('admin', { admin: true });
    await page.goto('/login?username=' + user.username);
    await expect(page.getByLabel('Username or Email')).toHaveValue(user.username);
    await page.getByLabel('Password', { exact: true }).fill('not-the-password');
    await page.getByRole('button', { name: 'Sign In' }).click();
    await expect(loginError(page)).toHaveText('Invalid username or password.');

    // Deactivation drops the password, and Synapse then answers like a wrong one; with the
    // password back, the right password meets the deactivation check (403 M_USER_DEACTIVATED).
    await admin.deactivate(hs, root.accessToken, user.userId);
    await admin.setPassword(hs, root.accessToken, user.userId, user.password);
    await page.getByLabel('Password', { exact: true }).fill(user.password);
    await page.getByRole('button', { name: 'Sign In' }).click();
    await expect(loginError(page)).toHaveText('This account has been deactivated.');
    await expect(page).toHaveURL(/\/login/);
  });

  test('a user id on a server outside "allowed" is refused without asking that server', async ({ page }) => {
    const requests: Request[] = [];
    page.on('request', (r) => requests.push(r));
    // Nothing may leave the machine, whatever the client does.
    await page.route('**://evil.example/**', (route) => route.abort());
    await page.goto('/login');
    await fillLogin(page, '@mallory:evil.example', 'whatever');
    await expect(loginError(page)).toHaveText('Login with custom server not allowed.');
    expect(requests.filter((r) => new URL(r.url()).hostname.includes('evil.example'))).toEqual([]);
    expect(requests.filter((r) => r.method() === 'POST')).toEqual([]);
  });

  test('a discovery document pointing at a non-web address is refused', async ({ page }) => {
    await withConfig(page, { options: ['localhost'], allowed: ['localhost', 'discovery.test'] });
    const served: string[] = [];
    await page.route('https://discovery.test/**', (route) => {
      served.push(route.request().url());
      return route.request().url().endsWith('/.well-known/matrix/client')
        ? route.fulfill({ contentType: 'application/json', body: JSON.stringify({ 'm.homeserver': { base_url: 'ftp://discovery.test' } }) })
        : route.abort();
    });
    await page.goto('/login');
    await fillLogin(page, '@alice:discovery.test', 'whatever');
    await expect(loginError(page)).toHaveText('Failed to find your Matrix ID server.');
    expect(served).toEqual(['https://discovery.test/.well-known/matrix/client']);
  });
});

test.describe('token login', () => {
  test('a token from an existing session lands on "/im"; a bad one is reported in the "Token Login" box', async ({ page, makeUser, hs }) => {
    const user = await makeUser('token');
    await page.goto('/login?loginToken=not-a-real-token');
    const box = page.getByRole('alert').filter({ hasText: 'Token Login' });
    await expect(box).toContainText('Invalid login token.');
    await expect(page.getByLabel('Username or Email')).toBeVisible();

    const token = await admin.loginToken(hs, user.accessToken);
    await page.goto(`/login?loginToken=${encodeURIComponent(token)}`);
    await expect(page).toHaveURL(/\/im$/);
    expect(await page.evaluate(() => window.__veyraTest!.session.loadFallbackSession().then((s) => s?.userId))).toBe(user.userId);
  });
});

test.describe('token login with hash routing', () => {
  test("a token in the page's own query is moved into the route and used once", async ({ page }) => {
    await page.route('**/config.json', (route) =>
      route.fulfill({ contentType: 'application/json', body: JSON.stringify({ routing: { hash: true, basename: '/' } }) }),
    );
    let tokenLogins = 0;
    page.on('request', (r) => {
      if (r.method() === 'POST' && (r.postDataJSON() as { type?: string } | null)?.type === 'm.login.token') tokenLogins += 1;
    });
    await page.goto('/?loginToken=handed-over#/login');
    await expect(page.getByRole('alert').filter({ hasText: 'Token Login' })).toContainText('Invalid login token.');
    const url = new URL(page.url());
    expect(url.search).toBe('');
    expect(url.hash).toBe('#/login?loginToken=handed-over');
    expect(tokenLogins).toBe(1);
  });
});

test.describe('around the form', () => {
  test('several offered servers: a "Sign in to" choice that is remembered', async ({ page }) => {
    await withConfig(page, { options: ['localhost', 'other.test'], allowed: ['localhost', 'other.test'] });
    await page.route('https://other.test/**', (route) => route.abort());
    await page.goto('/login');
    const group = page.getByRole('group', { name: 'Sign in to' });
    await expect(group.getByRole('radio', { name: 'localhost' })).toBeChecked();
    await expect(page.getByLabel('Username or Email')).toBeVisible();
    await group.getByText('other.test').click();
    await expect(page.getByText('Failed to connect. Server is unavailable at this moment.')).toBeVisible();
    expect(await page.evaluate(() => localStorage.getItem('veyra_web_auth_server'))).toBe('other.test');
    await page.reload();
    await expect(page.getByRole('radio', { name: 'other.test' })).toBeChecked();
    await page.getByRole('group', { name: 'Sign in to' }).getByText('localhost').click();
    await expect(page.getByLabel('Username or Email')).toBeVisible();
    await expect(page.getByRole('link', { name: 'Register' })).toHaveAttribute('href', `${process.env.E2E_HS_URL}/register`);
  });

  test('About shows the version and the web platform, and closes with Escape', async ({ page }) => {
    await page.goto('/login');
    await expect(page.getByText('v0.0.90', { exact: true })).toBeVisible();
    await page.getByRole('button', { name: 'About' }).click();
    const dialog = page.getByRole('dialog', { name: 'About Veyra' });
    await expect(dialog).toContainText('Veyra Online (web)');
    await expect(dialog).toContainText('the current one is localhost.');
    await expect(dialog.getByRole('link', { name: 'Learn more at localhost' })).toHaveAttribute('target', '_blank');
    await page.keyboard.press('Escape');
    await expect(dialog).toBeHidden();
  });

  test('clearing data removes the listed keys, databases and caches, then reloads', async ({ page }) => {
    await page.goto('/login');
    await page.waitForFunction(() => Boolean(window.__veyraTest));
    await page.evaluate(async () => {
      for (const key of ['veyra_web_settings', 'veyra_x', 'mx_crypto', 'my-matrix-thing', 'keep_me']) localStorage.setItem(key, '1');
      sessionStorage.setItem('after_login_redirect_url', '/im');
      await window.__veyraTest!.secureStorage.setSecureItem('veyra_access_token', 'secret');
      const open = (name: string) =>
        new Promise<void>((resolve, reject) => {
          const r = indexedDB.open(name);
          r.onsuccess = () => {
            r.result.close();
            resolve();
          };
          r.onerror = () => reject(r.error);
        });
      for (const name of ['matrix-js-sdk:sync', 'veyra-extra', 'some-idb-store', 'unrelated-db']) await open(name);
      await (await caches.open('left-over')).put('/x', new Response('x'));
    });
    const before = await page.evaluate(() => performance.timeOrigin);

    await page.getByRole('button', { name: 'Clear Veyra data' }).click();
    await expect(page.getByText('Clear all data?')).toBeVisible();
    await page.getByRole('button', { name: 'Yes' }).click();
    await expect(page.getByText('Cleared')).toBeVisible();
    await expect.poll(() => page.evaluate(() => performance.timeOrigin).catch(() => before), { timeout: 10_000 }).not.toBe(before);
    await expect(page.getByTestId('login-screen')).toBeVisible();

    const left = await page.evaluate(async () => ({
      keys: Object.keys(localStorage).sort(),
      session: sessionStorage.getItem('after_login_redirect_url'),
      databases: (await indexedDB.databases()).map((d) => d.name).sort(),
      caches: await caches.keys(),
    }));
    expect(left.keys.filter((k) => ['veyra_x', 'mx_crypto', 'my-matrix-thing'].includes(k) || k.startsWith('veyra_web_secure:'))).toEqual([]);
    expect(left.keys).toContain('keep_me');
    expect(left.session).toBeNull();
    expect(left.databases).toContain('unrelated-db');
    expect(left.databases.filter((n) => ['matrix-js-sdk:sync', 'veyra-extra', 'some-idb-store'].includes(n!))).toEqual([]);
    expect(left.caches).not.toContain('left-over');
    expect(await page.evaluate(() => window.__veyraTest!.secureStorage.getSecureItemFresh('veyra_access_token'))).toBeNull();
  });
});
