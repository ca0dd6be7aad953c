// In-app user-interactive authentication with the running client: deleting
// a device is protected by Synapse (no grace period on this homeserver).
import type { UIATestHooks } from '../../src/app/features/uia/testHooks';
import { admin, mailTest as test, expect } from './fixtures/mail';

test('deleting a device through the running client asks for the password; a wrong one is refused, the right one completes it', async ({
  page,
  makeUser,
  hs,
}) => {
  const user = await makeUser('uia');
  await page.goto('/login');
  await page.getByLabel('Username or Email').fill(user.username);
  await page.getByLabel('Password', { exact: true }).fill(user.password);
  await page.getByRole('button', { name: 'Sign In' }).click();
  await expect(page).toHaveURL(/\/im$/);
  await page.waitForFunction(() => Boolean(window.__veyraClient && (window.__veyraTest as unknown as { uia?: unknown })?.uia), null, {
    timeout: 60_000,
  });

  // The device the account was registered with, not the browser's own.
  const outcome = page.evaluate(
    (deviceId) => (window.__veyraTest as unknown as { uia: UIATestHooks }).uia.deleteDevice(deviceId),
    user.deviceId,
  );
  const dialog = page.getByRole('dialog', { name: 'Account Password' });
  await expect(dialog).toContainText('To perform this action you need to authenticate yourself by entering you account password.');
  await expect(page.getByTestId('uia-step')).toHaveText('Step 1/1');
  // The first challenge comes with M_UNAUTHORIZED, which is not shown.
  await expect(dialog.getByRole('alert')).toHaveCount(0);
  await expect(dialog.getByRole('button', { name: 'Continue' })).toBeDisabled();

  await dialog.getByLabel('Password').fill('not-my-password');
  await dialog.getByRole('button', { name: 'Continue' }).click();
  await expect(dialog.getByRole('alert')).toHaveText('Invalid Password!');

  await dialog.getByLabel('Password').fill(user.password);
  await dialog.getByRole('button', { name: 'Continue' }).click();
  expect(await outcome).toBe('done');
  await expect(dialog).toBeHidden();

  const session = await page.evaluate(() => window.__veyraTest!.session.loadFallbackSession());
  const devices = await admin.devices(hs, session!.accessToken);
  expect(devices).toContain(session!.deviceId);
  expect(devices).not.toContain(user.deviceId);
});
