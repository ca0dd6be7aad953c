import { test, expect } from './fixtures/test';
import { expectAccessible, keepScreenshot } from './fixtures/screens';

test.describe('harness', () => {
  test('serves the built client and talks to the homeserver', async ({ pageA, hs, makeUser }) => {
    const user = await makeUser('smoke');
    expect(user.userId).toBe(`@${user.username}:localhost`);

    // A plain Client-Server login works with the registered credentials.
    const res = await fetch(`${hs.url}/_matrix/client/v3/login`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ type: 'm.login.password', identifier: { type: 'm.id.user', user: user.username }, password: user.password }),
    });
    expect(res.status).toBe(200);

    const wasm = await fetch(`${process.env.E2E_WEB_URL}/config.json`);
    expect(wasm.headers.get('content-type')).toContain('application/json');
    const config = await wasm.json();
    expect(config.homeserver.options).toEqual(['localhost']);

    await pageA.goto('/');
    await expect(pageA.locator('#root')).not.toBeEmpty();
  });
});

test.describe('screens', () => {
  test('the login screen is accessible', async ({ page }) => {
    await page.goto('/login');
    await expect(page.getByRole('button', { name: 'Sign In' })).toBeVisible();
    await keepScreenshot(page, 'login');
    await expectAccessible(page);
  });
});
