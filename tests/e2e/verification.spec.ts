// Emoji verification between two devices of the same account, each in its
// own browser context against Synapse: A (which set up the recovery key)
// verifies the new device B from its device page.
import type { Page } from '@playwright/test';
import { setUpRecoveryKey } from './fixtures/encryption';
import { createDirectChat, openRoom } from './fixtures/rooms';
import { expectAccessible, keepScreenshot } from './fixtures/screens';
import { signIn, type ApiSession } from './fixtures/session';
import type { TestUser } from './fixtures/stack';
import { expect, test } from './fixtures/test';

const verificationDialog = (page: Page) => page.getByRole('dialog', { name: 'Device Verification' });
const sasNames = (page: Page) => verificationDialog(page).locator('.vy-sas__name').allTextContents();

/** A with a recovery key (so it is cross-signed), B as a second device; A's device page open. */
async function twoDevices(pageA: Page, pageB: Page, hsUrl: string, alice: TestUser, bob: TestUser): Promise<ApiSession> {
  const dm = await createDirectChat(hsUrl, alice, bob);
  await signIn(pageA, hsUrl, alice, { secretStoragePrompt: true, deviceName: 'Device A' });
  await setUpRecoveryKey(pageA);
  const deviceB = await signIn(pageB, hsUrl, alice, { deviceName: 'Device B' });
  await openRoom(pageA, dm);
  const status = pageA.getByTestId('device-status');
  await expect(status).toHaveAttribute('data-verified', 'true');
  await status.click();
  await expect(pageA.getByTestId('devices-page')).toBeVisible();
  return deviceB;
}

/** Starts the verification of B from A's device page and accepts it on B. */
async function startVerification(pageA: Page, pageB: Page, deviceB: ApiSession): Promise<void> {
  const row = pageA.getByTestId('devices-page').locator(`[data-device-id="${deviceB.deviceId}"]`);
  await expect(row).toContainText('Device B');
  await expect(row).toContainText('Unverified');
  await row.getByRole('button', { name: 'Verify device' }).click();
  await expect(verificationDialog(pageA)).toContainText('Please accept the verification request on your other device.');
  await expect(verificationDialog(pageB)).toContainText('Another device wants to verify your identity. Accept to continue.', { timeout: 30_000 });
  await keepScreenshot(pageB, 'verification-incoming');
  await expectAccessible(pageB, '[role="dialog"]');
  await verificationDialog(pageB).getByRole('button', { name: 'Accept' }).click();
  for (const page of [pageA, pageB]) await expect(verificationDialog(page).locator('.vy-sas__item')).toHaveCount(7, { timeout: 30_000 });
}

test('both devices show the same seven emoji names; confirming on both completes the verification', async ({ pageA, pageB, makeUser, hs }) => {
  const alice = await makeUser('alice');
  const bob = await makeUser('bob');
  const deviceB = await twoDevices(pageA, pageB, hs.url, alice, bob);
  await startVerification(pageA, pageB, deviceB);

  const names = await sasNames(pageA);
  expect(names).toHaveLength(7);
  expect(await sasNames(pageB)).toEqual(names);
  await expect(verificationDialog(pageA)).toContainText('Confirm the icons below match on both devices:');
  await keepScreenshot(pageA, 'verification-sas');
  await expectAccessible(pageA, '[role="dialog"]');

  // One side alone does not finish it.
  await verificationDialog(pageA).getByRole('button', { name: 'They Match' }).click();
  await expect(verificationDialog(pageA).getByRole('button', { name: "Don't Match" })).toBeDisabled();
  await expect(verificationDialog(pageB).getByTestId('sas-grid')).toBeVisible();
  await verificationDialog(pageB).getByRole('button', { name: 'They Match' }).click();

  for (const page of [pageA, pageB]) {
    await expect(verificationDialog(page)).toContainText('Verification Complete!', { timeout: 30_000 });
    await expect(verificationDialog(page)).toContainText('Your device has been successfully verified.');
  }
  await verificationDialog(pageB).getByRole('button', { name: 'Done' }).click();
  await expect(verificationDialog(pageB)).toBeHidden();
  await verificationDialog(pageA).getByRole('button', { name: 'Done' }).click();

  // A's list is read again: B is now verified.
  const row = pageA.getByTestId('devices-page').locator(`[data-device-id="${deviceB.deviceId}"]`);
  await expect(row).not.toContainText('Unverified');
  await expect(row.getByRole('button', { name: 'Verify device' })).toHaveCount(0);
});

test("\"Don't Match\" on one side cancels the verification on both", async ({ pageA, pageB, makeUser, hs }) => {
  const alice = await makeUser('alice');
  const bob = await makeUser('bob');
  const deviceB = await twoDevices(pageA, pageB, hs.url, alice, bob);
  await startVerification(pageA, pageB, deviceB);

  await verificationDialog(pageB).getByRole('button', { name: "Don't Match" }).click();
  for (const page of [pageA, pageB]) {
    await expect(verificationDialog(page)).toContainText('Verification Cancelled', { timeout: 30_000 });
    await expect(verificationDialog(page)).toContainText('The verification process was cancelled.');
  }
  await verificationDialog(pageA).getByRole('button', { name: 'Close' }).last().click();
  await expect(verificationDialog(pageA)).toBeHidden();
  await expect(pageA.getByTestId('devices-page').locator(`[data-device-id="${deviceB.deviceId}"]`)).toContainText('Unverified');
});

test('a verification request from another user is neither shown nor answered', async ({ pageA, pageB, makeUser, hs }) => {
  const alice = await makeUser('alice');
  const bob = await makeUser('bob');
  await createDirectChat(hs.url, alice, bob);
  const deviceA = await signIn(pageA, hs.url, alice);
  await signIn(pageB, hs.url, bob);

  const received = pageA.evaluate(
    () =>
      new Promise<boolean>((resolve) =>
        window.__veyraClient!.on('crypto.verificationRequestReceived' as never, ((request: { isSelfVerification: boolean }) => resolve(request.isSelfVerification)) as never),
      ),
  );
  await pageB.evaluate(async ({ userId, deviceId }) => {
    const crypto = window.__veyraClient!.getCrypto()!;
    await crypto.getUserDeviceInfo([userId], true);
    await crypto.requestDeviceVerification(userId, deviceId);
  }, { userId: alice.userId, deviceId: deviceA.deviceId });

  expect(await received).toBe(false);
  // Let the messenger draw whatever it would draw for it.
  await pageA.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await expect(verificationDialog(pageA)).toHaveCount(0);
});
