// Update checks in a browser build: nothing is checked, no request goes to an
// update feed or for the native stamp, and neither the banner nor the Updates
// page appears. (The desktop paths run in the shell under Xvfb:
// shell/tests/xvfb/client_driver.mjs.)
import { signIn } from './fixtures/session';
import { expect, test } from './fixtures/test';

test('a browser build checks for no update and shows no banner or Updates page', async ({ page, makeUser, hs }) => {
  const alice = await makeUser('alice');
  const asked: string[] = [];
  page.on('request', (request) => {
    const path = new URL(request.url()).pathname;
    if (path.startsWith('/veyra/') || path.endsWith('native-release.json') || path.endsWith('latest.json')) asked.push(request.url());
  });

  await page.goto('/login');
  await page.waitForFunction(() => Boolean(window.__veyraTest?.appUpdate));
  expect(await page.evaluate(() => window.__veyraTest!.appUpdate!.check())).toBe('skipped');
  await expect(page.getByTestId('update-banner')).toHaveCount(0);

  await signIn(page, hs.url, alice);
  await page.getByRole('navigation', { name: 'Sections' }).getByRole('button', { name: 'Settings' }).click();
  await expect(page.getByRole('navigation', { name: 'Settings' }).getByRole('button', { name: 'About' })).toBeVisible();
  await expect(page.getByRole('navigation', { name: 'Settings' }).getByRole('button', { name: /^Updates/ })).toHaveCount(0);
  expect(await page.evaluate(() => window.__veyraTest!.appUpdate!.check())).toBe('skipped');
  await expect(page.getByTestId('update-banner')).toHaveCount(0);
  expect(asked).toEqual([]);
});
