// Two users in an encrypted direct chat on Synapse: each reads what the other
// wrote, and the sender's delivery mark goes from sending to the tick to the
// reader's avatar.
import type { Page } from '@playwright/test';
import { waitForDeviceKeys } from './fixtures/media';
import { createDirectChat, openRoom } from './fixtures/rooms';
import { signIn } from './fixtures/session';
import { expect, test } from './fixtures/test';

const bubble = (page: Page, text: string) => page.getByTestId('message-bubble').filter({ hasText: text });
const row = (page: Page, text: string) => page.locator('.vy-msg').filter({ has: bubble(page, text) });

test('alice and bob exchange messages in an encrypted direct chat; the mark goes from sending to the tick to the reader', async ({ pageA, pageB, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const roomId = await createDirectChat(hs.url, alice, bob, { encrypted: true });

  const [aliceSession, bobSession] = await Promise.all([signIn(pageA, hs.url, alice), signIn(pageB, hs.url, bob)]);
  await Promise.all([
    waitForDeviceKeys(hs.url, alice, bob.userId, bobSession.deviceId),
    waitForDeviceKeys(hs.url, bob, alice.userId, aliceSession.deviceId),
  ]);

  await openRoom(pageA, roomId);
  await expect(pageA.getByTestId('chat-title')).toHaveText('Bob');
  await expect(pageA.getByRole('button', { name: 'Encrypted' })).toBeVisible();

  // Hold alice's encrypted send long enough to see it pending.
  let release!: () => void;
  const held = new Promise<void>((resolve) => (release = resolve));
  await pageA.route('**/rooms/*/send/m.room.encrypted/*', async (route) => {
    await held;
    await route.continue();
  });

  const composer = pageA.getByRole('textbox', { name: 'Type a message...' });
  await composer.fill('Hello Bob, this is secret');
  await composer.press('Enter');
  await expect(composer).toHaveValue('');
  const mark = row(pageA, 'Hello Bob, this is secret').getByTestId('delivery-mark');
  await expect(mark).toHaveAttribute('data-state', 'sending');
  release();
  await expect(mark).toHaveAttribute('data-state', 'sent');
  await pageA.unroute('**/rooms/*/send/m.room.encrypted/*');

  // Bob opens the chat: he reads the message, and his read receipt reaches alice.
  await openRoom(pageB, roomId);
  await expect(bubble(pageB, 'Hello Bob, this is secret')).toBeVisible({ timeout: 30_000 });
  await expect(pageB.getByText('Unable to decrypt message')).toHaveCount(0);
  await expect(mark).toHaveAttribute('data-state', 'read', { timeout: 20_000 });
  await expect(mark).toHaveAttribute('title', 'Read by Bob');

  // And the other way round.
  const bobComposer = pageB.getByRole('textbox', { name: 'Type a message...' });
  await bobComposer.fill('Hi Alice, got it');
  await bobComposer.press('Enter');
  await expect(bubble(pageA, 'Hi Alice, got it')).toBeVisible({ timeout: 30_000 });
  await expect(row(pageA, 'Hi Alice, got it').locator('.vy-msg__sender')).toHaveText('Bob');
  await expect(pageA.getByText('Unable to decrypt message')).toHaveCount(0);
});

test('a message sent before the reader had a device shows as undecryptable, with the banner that offers the recovery key', async ({ pageA, pageB, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const roomId = await createDirectChat(hs.url, alice, bob, { encrypted: true });

  await signIn(pageA, hs.url, alice);
  await openRoom(pageA, roomId);
  await pageA.getByRole('textbox', { name: 'Type a message...' }).fill('sent before bob had a device');
  await pageA.getByRole('textbox', { name: 'Type a message...' }).press('Enter');
  await expect(row(pageA, 'sent before bob had a device').getByTestId('delivery-mark')).toHaveAttribute('data-state', 'sent');

  const bobSession = await signIn(pageB, hs.url, bob);
  await openRoom(pageB, roomId);
  await expect(pageB.getByTestId('message-bubble').filter({ hasText: 'Unable to decrypt message' })).toBeVisible({ timeout: 30_000 });
  const banner = pageB.getByTestId('decryption-banner');
  await expect(banner).toContainText('Some messages could not be decrypted. Enter your recovery key to restore them.');
  await expect(banner.getByRole('button', { name: 'Enter key' })).toBeVisible();

  // Once alice knows bob's device, new messages reach him.
  await waitForDeviceKeys(hs.url, alice, bob.userId, bobSession.deviceId);
  await expect
    .poll(() => pageA.evaluate(async (id) => (await window.__veyraClient!.getCrypto()!.getUserDeviceInfo([id], true)).get(id)?.size ?? 0, bob.userId), { timeout: 30_000 })
    .toBeGreaterThan(0);
  await pageA.getByRole('textbox', { name: 'Type a message...' }).fill('sent after bob arrived');
  await pageA.getByRole('textbox', { name: 'Type a message...' }).press('Enter');
  await expect(bubble(pageB, 'sent after bob arrived')).toBeVisible({ timeout: 30_000 });
});
