// A real 429 from Synapse: its failed-login limit is set low on the mail
// homeserver (two failures, then one per ten seconds).
import { mailTest as test, expect } from './fixtures/mail';

test('repeated failures are rate-limited: the button counts down and blocks submitting until the wait ends', async ({ page, makeUser }) => {
  const user = await makeUser('limited');
  let posts = 0;
  page.on('request', (r) => {
    if (r.method() === 'POST' && r.url().endsWith('/_matrix/client/v3/login')) posts += 1;
  });
  await page.goto('/login');
  await page.getByLabel('Username or Email').fill(user.username);
  const password = page.getByLabel('Password', { exact: true });
  await password.fill('wrong-password');
  const button = page.getByRole('button', { name: /^(Sign In|Try again in \d+s)$/ });
  const error = page.getByTestId('login-error');

  let limited = null;
  for (let attempt = 0; attempt < 5 && !limited; attempt++) {
    const answer = page.waitForResponse((r) => r.request().method() === 'POST' && r.url().endsWith('/_matrix/client/v3/login'));
    await page.getByRole('button', { name: 'Sign In' }).click();
    const response = await answer;
    if (response.status() === 429) limited = (await response.json()) as { retry_after_ms?: number };
    else await expect(error).toHaveText('Invalid username or password.');
  }
  expect(limited, 'Synapse answered 429').not.toBeNull();

  await expect(button).toHaveText(/^Try again in \d+s$/);
  await expect(button).toBeDisabled();
  const secondsOf = async () => Number((/(\d+)s$/.exec((await button.textContent()) ?? '') ?? [])[1]);
  const first = await secondsOf();
  expect(first).toBeGreaterThan(0);
  expect(first).toBeLessThanOrEqual(Math.ceil((limited!.retry_after_ms ?? 60_000) / 1000));
  await expect(error).toHaveText(`Too many attempts. Please try again in ${first}s.`);

  // Enter in the field submits the form: still nothing goes out while waiting.
  const sent = posts;
  await password.press('Enter');
  await expect.poll(secondsOf, { timeout: 5_000 }).toBeLessThan(first);
  expect(posts).toBe(sent);
  const now = await secondsOf();
  await expect(error).toHaveText(new RegExp(`^Too many attempts\\. Please try again in (${now}|${now - 1})s\\.$`));

  await expect(page.getByRole('button', { name: 'Sign In' })).toBeEnabled({ timeout: (first + 5) * 1000 });
  await expect(error).toHaveText('Too many attempts. Please try later.');
  expect(posts).toBe(sent);
});
