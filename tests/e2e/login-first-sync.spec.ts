// A login through the screen: the first sync leaves as soon as the login
// answers (before the messenger's client exists) and is the only initial sync
// the page makes; the new device still uploads its keys and reads and writes
// an encrypted conversation from its first message.
import type { Page } from '@playwright/test';
import { waitForDeviceKeys } from './fixtures/media';
import { createDirectChat, openRoom } from './fixtures/rooms';
import { signIn } from './fixtures/session';
import { expect, test } from './fixtures/test';

const bubble = (page: Page, text: string) => page.getByTestId('message-bubble').filter({ hasText: text });

test('a login through the screen makes one initial sync, sent with the login answer, and the new device is encrypted from its first message', async ({ pageA, pageB, makeUser, hs }) => {
  test.setTimeout(120_000);
  const alice = await makeUser('firstsync', { displayname: 'Alice' });
  const bob = await makeUser('firstsyncpeer', { displayname: 'Bob' });
  const roomId = await createDirectChat(hs.url, alice, bob, { encrypted: true });
  const bobSession = await signIn(pageB, hs.url, bob);

  const initialSyncs: string[] = [];
  const warmUps: Array<{ url: string; origin: string; authorization: string | undefined }> = [];
  const versionChecks: string[] = [];
  pageA.on('request', (request) => {
    const url = new URL(request.url());
    if (request.method() === 'GET' && url.pathname === '/_matrix/client/v3/sync' && !url.searchParams.has('since')) {
      const authorization = request.headers().authorization;
      // The CORS check of the first sync's address, made while the login is on its way, carries a placeholder.
      if (authorization === 'Bearer preflight-only') warmUps.push({ url: url.href, origin: url.origin, authorization });
      else initialSyncs.push(url.href);
    }
    if (url.pathname === '/_matrix/client/versions') versionChecks.push(request.headers().authorization ? 'authenticated' : 'anonymous');
  });
  await pageA.goto('/login');
  await pageA.getByLabel('Username or Email').fill(alice.username);
  await pageA.getByLabel('Password', { exact: true }).fill(alice.password);
  await expect(pageA.getByRole('button', { name: 'Sign In' })).toBeEnabled();
  const loginAnswer = pageA.waitForResponse((r) => r.url().endsWith('/_matrix/client/v3/login') && r.request().method() === 'POST');
  await pageA.getByRole('button', { name: 'Sign In' }).click();
  const { device_id: aliceDevice } = (await (await loginAnswer).json()) as { device_id: string };
  await expect(pageA.locator('.vy-room-list .vy-room-row__name').first()).toBeVisible({ timeout: 60_000 });

  // One initial sync; the login screen's anonymous versions check is not repeated after "Sign In".
  expect(initialSyncs).toHaveLength(1);
  // The address was asked once before, with no token, of the server logged in to, and the client was not logged out by its refusal.
  expect(warmUps).toEqual([{ url: initialSyncs[0], origin: new URL(hs.url).origin, authorization: 'Bearer preflight-only' }]);
  expect(versionChecks.filter((kind) => kind === 'anonymous')).toHaveLength(1);

  // The new device's keys reach the server, and both directions of the encrypted chat work at once.
  await waitForDeviceKeys(hs.url, bob, alice.userId, aliceDevice);
  await waitForDeviceKeys(hs.url, alice, bob.userId, bobSession.deviceId);
  await openRoom(pageA, roomId);
  await expect(pageA.getByRole('button', { name: 'Encrypted' })).toBeVisible();
  const composerA = pageA.getByRole('textbox', { name: 'Type a message...' });
  await composerA.fill('First words from a new device');
  await composerA.press('Enter');
  await expect(composerA).toHaveValue('');

  await openRoom(pageB, roomId);
  await expect(bubble(pageB, 'First words from a new device')).toBeVisible({ timeout: 30_000 });
  const composerB = pageB.getByRole('textbox', { name: 'Type a message...' });
  await composerB.fill('Read you, new device');
  await composerB.press('Enter');
  await expect(bubble(pageA, 'Read you, new device')).toBeVisible({ timeout: 30_000 });
});
