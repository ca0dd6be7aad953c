// The browser checks a cross-origin login (a POST with a JSON body) with the
// homeserver before sending it. That check is made while the password is
// typed, so the login itself goes out without one.
import { expect, test } from './fixtures/test';

test('the CORS check of the login is made while the password is typed, and "Sign In" goes out without one', async ({ page, makeUser, hs }) => {
  const alice = await makeUser('corscheck');
  const login = `${hs.url.replace(/\/+$/, '')}/_matrix/client/v3/login`;
  // In order, as the browser sends them: CORS checks ("preflight") and requests of the login's address.
  const seen: string[] = [];
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Network.enable');
  cdp.on('Network.requestWillBeSent', ({ request, type, initiator }) => {
    if (request.url !== login) return;
    seen.push(type === 'Preflight' || initiator.type === 'preflight' ? `check for ${request.headers['Access-Control-Request-Method'] ?? '?'}` : request.method);
  });

  await page.goto('/login');
  await page.getByLabel('Username or Email').fill(alice.username);
  const checked = page.waitForResponse((r) => r.url() === login && r.request().method() === 'GET' && r.request().headers()['content-type'] === 'application/json');
  await page.getByLabel('Password', { exact: true }).fill(alice.password);
  await checked;
  const answer = page.waitForResponse((r) => r.url() === login && r.request().method() === 'POST');
  await page.getByRole('button', { name: 'Sign In' }).click();
  expect((await answer).status()).toBe(200);
  await expect(page.locator('.vy-room-list, [data-testid="client-route"]').first()).toBeVisible({ timeout: 60_000 });

  // One check, made for the early GET before the login; the login has none of its own. (The browser may
  // report a check after the request it was made for, so the order of a check and its GET is not asserted.)
  const checks = seen.filter((s) => s.startsWith('check'));
  expect(checks, seen.join(', ')).toEqual(['check for GET']);
  expect(seen.indexOf(checks[0])).toBeLessThan(seen.indexOf('POST'));
});
