// The device page against Synapse: this device first, the others below it,
// "Select All" without this device, logging devices out behind the account
// password, and unlocking this device from its status row.
import type { Page } from '@playwright/test';
import { api } from './fixtures/api';
import { setUpRecoveryKey } from './fixtures/encryption';
import { mailTest } from './fixtures/mail';
import { createDirectChat, openRoom } from './fixtures/rooms';
import { expectAccessible, keepScreenshot } from './fixtures/screens';
import { loginViaApi, signIn, waitForMessenger } from './fixtures/session';
import type { TestUser } from './fixtures/stack';
import { expect, test } from './fixtures/test';

const devicesPage = (page: Page) => page.getByTestId('devices-page');
const row = (page: Page, deviceId: string) => devicesPage(page).locator(`[data-device-id="${deviceId}"]`);

async function serverDevices(hsUrl: string, user: Pick<TestUser, 'accessToken'>): Promise<string[]> {
  const { devices } = await api<{ devices: { device_id: string }[] }>(hsUrl, user, 'GET', '/devices');
  return devices.map((d) => d.device_id).sort();
}

/** Opens the device page the way a user does: the device button beside the lock in a direct chat. */
async function openDevicesPage(page: Page, roomId: string): Promise<void> {
  await openRoom(page, roomId);
  await page.getByTestId('device-status').click();
  await expect(devicesPage(page).getByRole('heading', { name: 'Devices & Security' })).toBeVisible();
}

// On the homeserver that asks for the password on every protected request, however recent the login.
mailTest('the device list puts this device first, "Select All" leaves it out, and logging out asks for the password', async ({ pageA, makeUser, hs }) => {
  const alice = await makeUser('alice');
  const bob = await makeUser('bob');
  const dm = await createDirectChat(hs.url, alice, bob);
  const phone = await loginViaApi(hs.url, alice, { deviceName: 'Android phone' });
  const laptop = await loginViaApi(hs.url, alice, { deviceName: 'Old laptop' });
  const me = await signIn(pageA, hs.url, alice, { deviceName: 'This browser' });
  await openDevicesPage(pageA, dm);

  const current = devicesPage(pageA).getByTestId('current-device');
  await expect(current).toContainText('This browser');
  await expect(current).toContainText('This device');
  await expect(current).toContainText(me.deviceId);
  await expect(devicesPage(pageA).getByRole('button', { name: 'Other Devices (3)' })).toHaveAttribute('aria-expanded', 'true');
  for (const id of [phone.deviceId, laptop.deviceId, alice.deviceId]) await expect(row(pageA, id)).toContainText('Unverified');
  await expect(row(pageA, me.deviceId)).toHaveCount(0);
  await keepScreenshot(pageA, 'devices-page');
  await expectAccessible(pageA, '[data-testid="devices-page"]');

  await devicesPage(pageA).getByRole('button', { name: 'Select All' }).click();
  await expect(devicesPage(pageA).getByRole('button', { name: 'Log out (3)' })).toBeVisible();
  await expect(devicesPage(pageA).getByRole('checkbox', { checked: true })).toHaveCount(3);
  await devicesPage(pageA).getByRole('button', { name: 'Deselect' }).click();
  await expect(devicesPage(pageA).getByRole('checkbox', { checked: true })).toHaveCount(0);

  // Renaming: Escape keeps the old name, Save sends the new one.
  await row(pageA, phone.deviceId).getByRole('button', { name: 'Rename device' }).click();
  const name = row(pageA, phone.deviceId).getByLabel('Device name');
  await name.fill('Nothing');
  await name.press('Escape');
  await expect(row(pageA, phone.deviceId)).toContainText('Android phone');
  await row(pageA, phone.deviceId).getByRole('button', { name: 'Rename device' }).click();
  await name.fill('  Work   phone ');
  await name.press('Enter');
  await expect(row(pageA, phone.deviceId)).toContainText('Work phone');
  await expect(row(pageA, phone.deviceId).getByRole('checkbox')).not.toBeChecked();
  expect((await api<{ display_name?: string }>(hs.url, me, 'GET', `/devices/${phone.deviceId}`)).display_name).toBe('Work phone');

  // One device: the server wants the password; a wrong one is refused, the right one removes it.
  await row(pageA, laptop.deviceId).getByRole('button', { name: 'Log out device' }).click();
  const dialog = pageA.getByRole('alertdialog', { name: 'Log out device' });
  await expect(dialog).toContainText('Are you sure you want to log out "Old laptop"?');
  await dialog.getByRole('button', { name: 'Log out' }).click();
  await expect(dialog).toContainText('Enter your password to confirm logout.');
  await expect(dialog.getByRole('alert')).toHaveCount(0);
  await expect(dialog.getByRole('button', { name: 'Log out' })).toBeDisabled();
  await dialog.getByLabel('Password').fill('not my password');
  await dialog.getByLabel('Password').press('Enter');
  await expect(dialog.getByRole('alert')).toHaveText('Incorrect password');
  await keepScreenshot(pageA, 'devices-logout-dialog');
  await expectAccessible(pageA, '[role="alertdialog"]');
  await dialog.getByLabel('Password').fill(alice.password);
  await dialog.getByRole('button', { name: 'Log out' }).click();
  await expect(dialog).toBeHidden();
  await expect(row(pageA, laptop.deviceId)).toHaveCount(0);
  expect(await serverDevices(hs.url, me)).not.toContain(laptop.deviceId);

  // Several at once.
  await row(pageA, phone.deviceId).click();
  await row(pageA, alice.deviceId).getByRole('checkbox').check();
  await devicesPage(pageA).getByRole('button', { name: 'Log out (2)' }).click();
  const several = pageA.getByRole('alertdialog', { name: 'Log out 2 devices' });
  await expect(several).toContainText('Are you sure you want to log out 2 selected devices?');
  await several.getByRole('button', { name: 'Log out' }).click();
  await several.getByLabel('Password').fill(alice.password);
  await several.getByRole('button', { name: 'Log out' }).click();
  await expect(several).toBeHidden();
  await expect.poll(() => serverDevices(hs.url, me)).toEqual([me.deviceId]);
  await expect(devicesPage(pageA).getByRole('button', { name: /Other Devices/ })).toHaveCount(0);
});

test('an unverified device unlocks itself from its status row with the recovery key; without secret storage it offers set-up', async ({ pageA, pageB, makeUser, hs }) => {
  const alice = await makeUser('alice');
  const bob = await makeUser('bob');
  const dm = await createDirectChat(hs.url, alice, bob);

  // No secret storage yet: "Setup" opens the set-up panel.
  await signIn(pageB, hs.url, alice, { deviceName: 'Device B' });
  await openDevicesPage(pageB, dm);
  const status = devicesPage(pageB).getByTestId('device-security-status');
  await expect(status).toContainText('Device Not Verified');
  await expect(status).toContainText('Set up cross-signing to verify your device');
  await status.getByRole('button', { name: 'Setup' }).click();
  await expect(pageB.getByRole('heading', { name: 'Device Verification' })).toBeVisible();
  await expect(pageB.getByTestId('recovery-setup')).toHaveAttribute('data-phase', 'choose_method');
  await pageB.getByRole('button', { name: 'Cancel' }).click();
  await expect(devicesPage(pageB)).toBeVisible();

  // A makes the key; B enters it on its device page.
  await signIn(pageA, hs.url, alice, { secretStoragePrompt: true, deviceName: 'Device A' });
  const key = await setUpRecoveryKey(pageA);
  await pageB.reload();
  await waitForMessenger(pageB);
  await openDevicesPage(pageB, dm);
  await expect(status).toContainText('Enter your recovery key to verify this device');
  await status.getByRole('button', { name: 'Verify' }).click();
  const input = devicesPage(pageB).getByTestId('device-recovery-input');
  const field = input.getByRole('textbox').or(input.locator('input[type="password"]'));
  await expect(field).toHaveAttribute('type', 'password');
  await input.getByText('Passphrase').click();
  await field.fill('no passphrase was ever set');
  await input.getByRole('button', { name: 'Verify' }).click();
  await expect(input.getByRole('alert')).toHaveText('This backup was not created with a passphrase');
  await input.getByText('Recovery Key').click();
  await field.fill(key);
  const reloaded = pageB.waitForEvent('load');
  await input.getByRole('button', { name: 'Verify' }).click();
  await expect(input.getByText('Device verified! Reloading...')).toBeVisible({ timeout: 60_000 });
  await reloaded;
  await waitForMessenger(pageB);
  await openRoom(pageB, dm);
  await expect(pageB.getByTestId('device-status')).toHaveAttribute('data-verified', 'true');
});
