// Encryption you can recover, against Synapse: setting up the recovery key,
// restoring history on a second device of the same account with the key or
// the passphrase, replacing the key behind authentication, and repairing a
// corrupt key backup.
import type { Page } from '@playwright/test';
import { api, hsRequest } from './fixtures/api';
import {
  CROSS_SIGNING_SECRETS,
  currentBackup,
  downloadText,
  masterKey,
  secretStoragePanel,
  secretStorageState,
  sendFromComposer,
  setUpRecoveryKey,
  waitForBackedUpKeys,
} from './fixtures/encryption';
import { createRoom, openRoom } from './fixtures/rooms';
import { expectAccessible, keepScreenshot } from './fixtures/screens';
import { signIn } from './fixtures/session';
import type { TestUser } from './fixtures/stack';
import { expect, test } from './fixtures/test';

const bubble = (page: Page, text: string) => page.getByTestId('message-bubble').filter({ hasText: text });

/** Device A sets up a key and writes a message into a new encrypted room; answers the room and the key. */
async function historyOnDeviceA(page: Page, hsUrl: string, user: TestUser, opts: { phrase?: string } = {}) {
  await signIn(page, hsUrl, user, { secretStoragePrompt: true, deviceName: 'Device A' });
  const key = await setUpRecoveryKey(page, opts);
  const roomId = await createRoom(hsUrl, user, { name: 'Secrets', encrypted: true });
  await openRoom(page, roomId);
  await sendFromComposer(page, 'written before device B existed');
  await waitForBackedUpKeys(hsUrl, user, 1);
  return { roomId, key };
}

test('set-up on device A: the key is shown masked, Continue waits for a copy or download, and the server then holds the secrets and a backup', async ({ pageA, makeUser, hs }) => {
  const alice = await makeUser('alice');
  await signIn(pageA, hs.url, alice, { secretStoragePrompt: true });
  const panel = secretStoragePanel(pageA);
  await expect(panel.getByRole('heading', { name: 'Recovery Key Setup' })).toBeVisible({ timeout: 30_000 });
  await keepScreenshot(pageA, 'encryption-prompt-setup');
  await expectAccessible(pageA, '[data-testid="secret-storage-prompt"]');

  await panel.getByRole('button', { name: 'Create Recovery Key' }).click();
  const next = panel.getByRole('button', { name: 'Continue' });
  await expect(next).toBeDisabled();
  await panel.getByRole('radio', { name: /Generate key/ }).click();
  await next.click();

  await expect(panel.getByText('Recovery key created')).toBeVisible({ timeout: 60_000 });
  const shown = panel.getByTestId('recovery-key-value');
  await expect(shown).toHaveText(`Veyra-${'*'.repeat(40)}`);
  await expect(panel.getByRole('button', { name: 'Continue' })).toBeDisabled();
  await expect(panel.getByText('Copy or download the key before continuing')).toBeVisible();
  await keepScreenshot(pageA, 'encryption-setup-key');
  await expectAccessible(pageA, '[data-testid="secret-storage-prompt"]');

  // Revealing is not saving.
  await panel.getByRole('button', { name: 'Show' }).click();
  const key = (await shown.textContent())!;
  expect(key).toMatch(/^Veyra-[1-9A-HJ-NP-Za-km-z]{48}$/);
  await expect(panel.getByRole('button', { name: 'Continue' })).toBeDisabled();

  const downloading = pageA.waitForEvent('download');
  await panel.getByRole('button', { name: 'Download' }).click();
  const download = await downloading;
  expect(download.suggestedFilename()).toBe('veyra-web-recovery-key.txt');
  expect(await downloadText(download)).toBe(`Veyra Recovery Key\n====================\n\n${key}\n\nKeep this file in a safe place.\n`);
  await expect(panel.getByRole('button', { name: 'Downloaded' })).toBeVisible();
  await panel.getByRole('button', { name: 'Continue' }).click();
  await expect(panel.getByText('Setup complete')).toBeVisible();
  await panel.getByRole('button', { name: 'Done' }).click();
  await expect(panel).toBeHidden();

  const state = await secretStorageState(hs.url, alice);
  expect(state.defaultKeyId).toBeTruthy();
  for (const secret of [...CROSS_SIGNING_SECRETS, 'm.megolm_backup.v1']) expect(state.secrets[secret], secret).toEqual([state.defaultKeyId]);
  expect((await currentBackup(hs.url, alice))?.version).toBeTruthy();
  expect(await masterKey(hs.url, alice)).toBeTruthy();
});

test('device B restores history with the key as printed; a malformed key and another account\'s key are refused', async ({ pageA, pageB, makeUser, hs }) => {
  const alice = await makeUser('alice');
  const other = await makeUser('other');
  const { roomId, key } = await historyOnDeviceA(pageA, hs.url, alice);

  // Another account's key, made through the messenger as well.
  const otherPage = await pageA.context().browser()!.newContext().then((c) => c.newPage());
  await signIn(otherPage, hs.url, other, { secretStoragePrompt: true });
  const otherKey = await setUpRecoveryKey(otherPage);
  await otherPage.context().close();

  await signIn(pageB, hs.url, alice, { deviceName: 'Device B' });
  await openRoom(pageB, roomId);
  await expect(bubble(pageB, 'Unable to decrypt message')).toBeVisible({ timeout: 30_000 });
  const banner = pageB.getByTestId('decryption-banner');
  await expect(banner).toHaveText(/Some messages could not be decrypted\. Enter your recovery key to restore them\./);
  await expect(pageB.getByTestId('device-status')).toHaveCount(0); // not a direct chat

  await banner.getByRole('button', { name: 'Enter key' }).click();
  const form = pageB.getByTestId('recovery-key-form');
  const field = form.getByPlaceholder('Veyra-...');
  await expect(field).toHaveAttribute('type', 'password');
  await keepScreenshot(pageB, 'encryption-recovery-form');
  await expectAccessible(pageB, '[data-testid="recovery-key-form"]');

  await field.fill('Veyra-this-is-not-a-key');
  await form.getByRole('button', { name: 'Verify' }).click();
  await expect(form.getByRole('alert')).toHaveText('Invalid recovery key format');

  await field.fill(otherKey);
  await form.getByRole('button', { name: 'Verify' }).click();
  await expect(form.getByRole('alert')).toHaveText('Invalid recovery key');

  // As printed in the file, with a line break after the prefix and a zero-width space inside.
  await field.fill(`Veyra-\n${key.slice(6, 20)}\u200B${key.slice(20)}`);
  await form.getByRole('button', { name: 'Verify' }).click();
  await expect(form.getByText('Device verified!')).toBeVisible({ timeout: 60_000 });
  await expect(bubble(pageB, 'written before device B existed')).toBeVisible({ timeout: 60_000 });
  await expect(form).toBeHidden();
  await expect(pageB.getByTestId('decryption-banner')).toHaveCount(0);
  // The backed-up keys were decrypted off the main thread.
  expect(await pageB.evaluate(() => performance.getEntriesByType('resource').some((e) => e.name.includes('backupDecrypt.worker')))).toBe(true);

  // B is now cross-signed by the identity A made.
  await expect
    .poll(() => pageB.evaluate(async () => {
      const c = window.__veyraClient!;
      return (await c.getCrypto()!.getDeviceVerificationStatus(c.getSafeUserId(), c.getDeviceId()!))?.crossSigningVerified ?? false;
    }))
    .toBe(true);
});

test('a passphrase set up with stray spaces unlocks device B', async ({ pageA, pageB, makeUser, hs }) => {
  const alice = await makeUser('alice');
  const { roomId } = await historyOnDeviceA(pageA, hs.url, alice, { phrase: '  correct horse battery staple  ' });

  await signIn(pageB, hs.url, alice, { deviceName: 'Device B' });
  await openRoom(pageB, roomId);
  await expect(bubble(pageB, 'Unable to decrypt message')).toBeVisible({ timeout: 30_000 });
  await pageB.getByTestId('decryption-banner').getByRole('button', { name: 'Enter key' }).click();
  const form = pageB.getByTestId('recovery-key-form');
  await form.getByText('Recovery Passphrase').click();
  const field = form.getByPlaceholder('Security Phrase');
  await field.fill('correct horse battery stapler');
  await form.getByRole('button', { name: 'Verify' }).click();
  await expect(form.getByRole('alert')).toHaveText('Invalid passphrase', { timeout: 30_000 });
  await field.fill('correct horse battery staple');
  await form.getByRole('button', { name: 'Verify' }).click();
  await expect(form.getByText('Device verified!')).toBeVisible({ timeout: 60_000 });
  await expect(bubble(pageB, 'written before device B existed')).toBeVisible({ timeout: 60_000 });
});

test('replacing the key asks for the password first; cancelling changes nothing, the right password makes a new key', async ({ pageA, makeUser, hs }) => {
  const alice = await makeUser('alice');
  const { roomId } = await historyOnDeviceA(pageA, hs.url, alice);
  const before = { storage: await secretStorageState(hs.url, alice), master: await masterKey(hs.url, alice), backup: (await currentBackup(hs.url, alice))?.version };

  await openRoom(pageA, roomId);
  await pageA.getByRole('button', { name: 'Recovery Key' }).click();
  await pageA.getByTestId('recovery-key-form').getByRole('button', { name: 'Forgot your key? Create a new one' }).click();
  const dialog = pageA.getByRole('dialog', { name: 'Generate New Recovery Key' });
  await expect(dialog).toContainText('Warning: messages encrypted with the old key cannot be restored without it.');
  await keepScreenshot(pageA, 'encryption-reset-dialog');
  await expectAccessible(pageA, '[role="dialog"]');
  await dialog.getByRole('button', { name: 'Generate new key' }).click();

  const password = pageA.getByRole('dialog', { name: 'Account Password' });
  await expect(password).toBeVisible({ timeout: 30_000 });
  await expect(pageA.getByRole('dialog', { name: 'Confirm Your Identity' })).toBeVisible();
  await password.getByRole('button', { name: 'Close' }).click();
  await expect(dialog.getByRole('alert').filter({ hasNotText: 'Warning' })).toHaveText('Authentication cancelled.');
  expect({ storage: await secretStorageState(hs.url, alice), master: await masterKey(hs.url, alice), backup: (await currentBackup(hs.url, alice))?.version }).toEqual(before);

  await dialog.getByRole('button', { name: 'Generate new key' }).click();
  await password.getByLabel('Password').fill('wrong password');
  await password.getByRole('button', { name: 'Continue' }).click();
  await expect(password.getByRole('alert')).toHaveText('Invalid Password!');
  await password.getByLabel('Password').fill(alice.password);
  await password.getByRole('button', { name: 'Continue' }).click();

  const done = pageA.getByRole('dialog', { name: 'Your New Recovery Key' });
  await expect(done.getByTestId('new-recovery-key')).toHaveText(/^Veyra-[1-9A-HJ-NP-Za-km-z]{48}$/, { timeout: 60_000 });
  const after = await secretStorageState(hs.url, alice);
  expect(after.defaultKeyId).not.toBe(before.storage.defaultKeyId);
  for (const secret of [...CROSS_SIGNING_SECRETS, 'm.megolm_backup.v1']) expect(after.secrets[secret], secret).toEqual([after.defaultKeyId]);
  expect(await masterKey(hs.url, alice)).not.toBe(before.master);
  expect((await currentBackup(hs.url, alice))?.version).not.toBe(before.backup);

  const reloaded = pageA.waitForEvent('load');
  await done.getByRole('button', { name: 'Done' }).click();
  await reloaded;
});

test('a corrupt backup seeded through the API is removed after the first sync, and set-up makes a fresh one', async ({ pageA, makeUser, hs }) => {
  const alice = await makeUser('alice');
  const { version: corrupt } = await api<{ version: string }>(hs.url, alice, 'POST', '/room_keys/version', {
    algorithm: 'm.megolm_backup.v1.curve25519-aes-sha2',
    auth_data: { public_key: 'not*base64!', signatures: { [alice.userId]: { 'ed25519:NOTADEVICE': '!!!' } } },
  });

  await signIn(pageA, hs.url, alice, { secretStoragePrompt: true });
  // The key-backup check after the first sync already removed it.
  await expect.poll(async () => (await hsRequest(hs.url, alice, 'GET', `/_matrix/client/v3/room_keys/version/${corrupt}`)).status).toBe(404);
  await setUpRecoveryKey(pageA);

  const fresh = await currentBackup(hs.url, alice);
  expect(fresh?.version).toBeTruthy();
  expect(fresh?.version).not.toBe(corrupt);
  const trust = await pageA.evaluate(async (info) => window.__veyraClient!.getCrypto()!.isKeyBackupTrusted(info as never), fresh);
  expect(trust.trusted).toBe(true);
});

test('an account whose secret storage lacks a secret gets the restore prompt; entering the key there restores history and makes no new identity', async ({ pageA, pageB, makeUser, hs }) => {
  const alice = await makeUser('alice');
  const { roomId, key } = await historyOnDeviceA(pageA, hs.url, alice);
  const master = await masterKey(hs.url, alice);
  // Another client dropped one of the cross-signing secrets.
  await api(hs.url, alice, 'PUT', `/user/${encodeURIComponent(alice.userId)}/account_data/m.cross_signing.user_signing`, {});

  await signIn(pageB, hs.url, alice, { secretStoragePrompt: true, deviceName: 'Device B' });
  const panel = secretStoragePanel(pageB);
  await expect(panel.getByText('To access encrypted messages, enter the recovery key created earlier on another device.')).toBeVisible({ timeout: 30_000 });
  await keepScreenshot(pageB, 'encryption-prompt-restore');
  await expectAccessible(pageB, '[data-testid="secret-storage-prompt"]');
  await panel.getByRole('button', { name: 'Enter Key' }).click();
  const field = panel.getByLabel('Recovery Key', { exact: true });
  await expect(field).toHaveAttribute('type', 'password');
  await field.fill(key.replace('Veyra-', 'Veyra-\n'));
  await panel.getByRole('button', { name: 'Verify' }).click();
  await expect(panel).toBeHidden({ timeout: 60_000 });

  await openRoom(pageB, roomId);
  await expect(bubble(pageB, 'written before device B existed')).toBeVisible({ timeout: 60_000 });
  expect(await masterKey(hs.url, alice)).toBe(master);
  // Closed once, the prompt stays away for this user.
  expect(await pageB.evaluate((id) => localStorage.getItem(`io.veyra.secretStorage.restoreDismissed:${id}`), alice.userId)).toBe('true');
});
