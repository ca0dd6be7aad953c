// Direct chats between two users on Synapse: "New Message", the invite on the
// other side, reopening an existing chat, and "Decline and block".
import type { Page } from '@playwright/test';
import { hsRequest } from './fixtures/api';
import { signIn } from './fixtures/session';
import type { TestUser } from './fixtures/stack';
import { expect, test } from './fixtures/test';

/** A Client-Server API call whose answer (status and body) the test looks at, whatever it is. */
const api = <T = Record<string, unknown>>(hsUrl: string, user: TestUser, method: string, path: string, body?: unknown) =>
  hsRequest<T>(hsUrl, user, method, `/_matrix/client/v3${path}`, body);

const enc = encodeURIComponent;

/** The room the messenger has open, from its stored navigation state. */
async function selectedRoomId(page: Page): Promise<string | null> {
  return page.evaluate(() => JSON.parse(localStorage.getItem('veyra-navigation') ?? '{}').state?.selectedRoomId ?? null);
}

async function startNewMessage(page: Page, target: string): Promise<void> {
  await page.getByRole('button', { name: 'New Chat' }).click();
  await page.getByRole('menuitem', { name: /New Message/ }).click();
  await expect(page.getByRole('heading', { name: 'New Message' })).toBeVisible();
  await page.getByLabel('User ID').fill(target);
  await page.getByRole('button', { name: 'Start Chat' }).click();
}

test('"New Message" creates an encrypted direct chat; the other side accepts it and a second "New Message" reopens it', async ({ pageA, pageB, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  await signIn(pageA, hs.url, alice);
  await signIn(pageB, hs.url, bob);

  // A bare username is completed with the own server.
  await startNewMessage(pageA, bob.username);
  await expect(pageA.getByTestId('chat-area')).toBeVisible();
  const roomId = await selectedRoomId(pageA);
  expect(roomId).toMatch(/^!/);
  const encryption = await api(hs.url, alice, 'GET', `/rooms/${enc(roomId!)}/state/m.room.encryption`);
  expect(encryption.body).toMatchObject({ algorithm: 'm.megolm.v1.aes-sha2' });
  const aliceDirect = await api(hs.url, alice, 'GET', `/user/${enc(alice.userId)}/account_data/m.direct`);
  expect(aliceDirect.body).toEqual({ [bob.userId]: [roomId] });

  // Bob gets the invite at the top of his chats, from Alice.
  const invite = pageB.getByRole('group', { name: 'Invitation: Alice' });
  await expect(invite).toBeVisible();
  await expect(invite).toContainText('From: Alice');
  await invite.getByRole('button', { name: 'Accept' }).click();
  await expect(pageB.getByTestId('chat-area')).toBeVisible();
  expect(await selectedRoomId(pageB)).toBe(roomId);
  await expect(invite).toHaveCount(0);
  await expect
    .poll(async () => (await api(hs.url, bob, 'GET', `/user/${enc(bob.userId)}/account_data/m.direct`)).body)
    .toEqual({ [alice.userId]: [roomId] });

  // Alice starting a chat with Bob again lands in the same room, with a full id this time.
  await pageA.getByRole('button', { name: 'Chats', exact: true }).click();
  await expect(pageA.getByText('Select a chat')).toBeVisible();
  await startNewMessage(pageA, bob.userId);
  await expect(pageA.getByTestId('chat-area')).toBeVisible();
  expect(await selectedRoomId(pageA)).toBe(roomId);
  const joined = await api<{ joined_rooms: string[] }>(hs.url, alice, 'GET', '/joined_rooms');
  expect(joined.body.joined_rooms).toEqual([roomId]);
});

test('"New Message" with an unknown user shows the failure in the panel and keeps it open', async ({ page, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  await signIn(page, hs.url, alice);
  await startNewMessage(page, 'bob smith');
  await expect(page.getByRole('alert')).toHaveText('Invalid user ID');
  await page.getByLabel('User ID').fill('@nobody:unreachable.invalid');
  await page.getByRole('button', { name: 'Start Chat' }).click();
  await expect(page.getByRole('alert')).toContainText('Failed to create direct message: ');
  await expect(page.getByRole('heading', { name: 'New Message' })).toBeVisible();
});

test('"Decline and block" leaves the invite and ignores the inviter', async ({ page, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const created = await api<{ room_id: string }>(hs.url, alice, 'POST', '/createRoom', { preset: 'trusted_private_chat', is_direct: true, invite: [bob.userId] });
  const roomId = created.body.room_id;
  await signIn(page, hs.url, bob);

  const invite = page.getByRole('group', { name: 'Invitation: Alice' });
  await invite.getByRole('button', { name: 'Decline and block' }).click();
  await expect(invite).toHaveCount(0);
  await expect(page.getByText('No chats yet')).toBeVisible();

  const membership = await api(hs.url, alice, 'GET', `/rooms/${enc(roomId)}/state/m.room.member/${enc(bob.userId)}`);
  expect(membership.body).toMatchObject({ membership: 'leave' });
  const ignored = await api<{ ignored_users: Record<string, unknown> }>(hs.url, bob, 'GET', `/user/${enc(bob.userId)}/account_data/m.ignored_user_list`);
  expect(Object.keys(ignored.body.ignored_users)).toEqual([alice.userId]);
});
