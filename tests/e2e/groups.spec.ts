// Groups on Synapse, two users: "New Group", inviting with a reason,
// accepting, room settings whose changes reach the other member, enabling
// encryption, the member profile, and a public group found in the directory,
// previewed and joined.
import type { Page } from '@playwright/test';
import { api, hsRequest } from './fixtures/api';
import { createRoom, openRoom, sendText } from './fixtures/rooms';
import { expectAccessible, keepScreenshot } from './fixtures/screens';
import { signIn } from './fixtures/session';
import type { TestUser } from './fixtures/stack';
import { expect, test } from './fixtures/test';

const enc = encodeURIComponent;
// A 1×1 PNG.
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');

async function selectedRoomId(page: Page): Promise<string> {
  await expect.poll(() => page.evaluate(() => JSON.parse(localStorage.getItem('veyra-navigation') ?? '{}').state?.selectedRoomId ?? null)).toMatch(/^!/);
  return page.evaluate(() => JSON.parse(localStorage.getItem('veyra-navigation') ?? '{}').state?.selectedRoomId as string);
}

function roomState<T = Record<string, unknown>>(hsUrl: string, user: TestUser, roomId: string, type: string, stateKey = '') {
  return hsRequest<T>(hsUrl, user, 'GET', `/_matrix/client/v3/rooms/${enc(roomId)}/state/${type}/${enc(stateKey)}`);
}

const section = (page: Page, name: string) => page.getByRole('navigation', { name: 'Sections' }).getByRole('button', { name, exact: true });
const panel = (page: Page, title: string) => page.getByRole('region', { name: title });

async function openInfo(page: Page): Promise<void> {
  await page.getByTestId('chat-area').getByRole('button', { name: 'Chat info' }).click();
  await expect(page.getByTestId('room-info')).toBeVisible();
}

test('"New Group" makes an encrypted group; an invitation with a reason is accepted; profile changes reach the other member; encryption asks first', async ({ pageA, pageB, makeUser, hs }) => {
  test.setTimeout(180_000);
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  await signIn(pageA, hs.url, alice);
  await signIn(pageB, hs.url, bob);

  await section(pageA, 'Groups').click();
  await pageA.getByRole('button', { name: 'New Group' }).click();
  await pageA.getByRole('menuitem', { name: /^New Group/ }).click();
  const create = panel(pageA, 'New Group');
  await expect(create.getByText('Only invited members can join')).toBeVisible();
  await expect(create.getByRole('button', { name: 'Create' })).toBeDisabled();
  await create.getByLabel('Group Name').fill('Book Club');
  await keepScreenshot(pageA, 'new-group-panel');
  await expectAccessible(pageA, '.vy-inline-panel');
  await create.getByRole('button', { name: 'Create' }).click();
  await expect(pageA.getByTestId('chat-area')).toContainText('Book Club');
  const roomId = await selectedRoomId(pageA);
  expect((await roomState(hs.url, alice, roomId, 'm.room.encryption')).body).toMatchObject({ algorithm: 'm.megolm.v1.aes-sha2' });
  expect((await roomState(hs.url, alice, roomId, 'm.room.topic')).status).toBe(404);
  await expect(section(pageA, 'Groups')).toHaveAttribute('aria-current', 'page');

  // Room info → "Invite Members": a bare username becomes a full id on the own server.
  await openInfo(pageA);
  await keepScreenshot(pageA, 'group-info');
  await expectAccessible(pageA, '.vy-inline-panel');
  await pageA.getByRole('button', { name: /Invite Members/ }).click();
  const invite = panel(pageA, 'Invite User');
  await invite.getByRole('textbox', { name: 'User to invite' }).fill(bob.username);
  await expect(invite.getByTestId('invitee')).toContainText(bob.userId);
  await invite.getByLabel('Invitation reason (optional)').fill('Join our book club');
  await keepScreenshot(pageA, 'invite-panel');
  await expectAccessible(pageA, '.vy-inline-panel');
  await invite.getByRole('button', { name: 'Invite', exact: true }).click();
  await expect(invite.getByText('Invitation sent successfully')).toBeVisible();
  expect((await roomState(hs.url, alice, roomId, 'm.room.member', bob.userId)).body).toMatchObject({ membership: 'invite', reason: 'Join our book club' });

  await section(pageB, 'Groups').click();
  const inviteRow = pageB.getByRole('group', { name: 'Invitation: Book Club' });
  await inviteRow.getByRole('button', { name: 'Accept' }).click();
  await expect(pageB.getByTestId('chat-area')).toContainText('Book Club');

  // Back on the room info: the settings change name, topic and picture; Bob sees all three.
  await invite.getByRole('button', { name: 'Back' }).click();
  await pageA.getByRole('button', { name: /Group Settings/ }).click();
  const settings = panel(pageA, 'Group Settings');
  await expect(settings.getByText('Messages are encrypted')).toBeVisible();
  await settings.getByRole('button', { name: 'Edit' }).click();
  await settings.getByLabel('Name').fill('Readers');
  await settings.getByLabel('Description').fill('Monthly picks');
  await settings.locator('input[type=file]').setInputFiles({ name: 'cover.png', mimeType: 'image/png', buffer: PNG });
  await keepScreenshot(pageA, 'group-settings-editing');
  await expectAccessible(pageA, '.vy-inline-panel');
  await settings.getByRole('button', { name: 'Save' }).click();
  await expect(settings.getByRole('heading', { name: 'Readers' })).toBeVisible();
  await expect(pageB.getByTestId('chat-area')).toContainText('Readers');
  await expect.poll(async () => (await roomState(hs.url, bob, roomId, 'm.room.topic')).body).toEqual({ topic: 'Monthly picks' });
  await expect.poll(async () => (await roomState<{ url?: string }>(hs.url, bob, roomId, 'm.room.avatar')).body.url ?? '').toMatch(/^mxc:\/\//);
  await expect.poll(() => pageB.evaluate((id) => window.__veyraClient?.getRoom(id)?.getMxcAvatarUrl() ?? null, roomId)).toMatch(/^mxc:\/\//);

  // The members tab and the permissions of an admin.
  await settings.getByRole('tab', { name: 'Members' }).click();
  await expect(settings.getByRole('heading', { name: 'Members (2)' })).toBeVisible();
  await settings.getByRole('tab', { name: 'Permissions' }).click();
  await expect(settings.getByRole('combobox', { name: 'Kick' })).toBeEnabled();
  await settings.getByRole('combobox', { name: 'Invite' }).selectOption('50');
  await expect.poll(async () => (await roomState<{ invite?: number }>(hs.url, alice, roomId, 'm.room.power_levels')).body.invite).toBe(50);
  await keepScreenshot(pageA, 'group-settings-permissions');
  await expectAccessible(pageA, '.vy-inline-panel');

  // Bob, a member, sees the permissions but cannot change them, and can only talk to Alice from her profile.
  await openInfo(pageB);
  await pageB.getByTestId('room-info').getByRole('button', { name: /Alice/ }).click();
  const profile = pageB.getByTestId('member-profile');
  await expect(profile).toContainText('Admin');
  await expect(profile.getByRole('button', { name: 'Send Message' })).toBeVisible();
  await expect(profile.getByRole('button', { name: 'Remove from group' })).toHaveCount(0);
  await keepScreenshot(pageB, 'member-profile');
  await expectAccessible(pageB, '.vy-inline-panel');
  await pageB.getByRole('button', { name: 'Back' }).click();
  await pageB.getByRole('button', { name: /Group Settings/ }).click();
  await panel(pageB, 'Group Settings').getByRole('tab', { name: 'Permissions' }).click();
  await expect(panel(pageB, 'Group Settings').getByRole('combobox', { name: 'Kick' })).toBeDisabled();

  // An unencrypted group: "Enable" asks first, then turns encryption on for good.
  const plain = await createRoom(hs.url, alice, { name: 'Open Plans' });
  await openRoom(pageA, plain);
  await openInfo(pageA);
  await pageA.getByRole('button', { name: /Group Settings/ }).click();
  const plainSettings = panel(pageA, 'Group Settings');
  await expect(plainSettings.getByText('Messages are not encrypted')).toBeVisible();
  await plainSettings.getByRole('button', { name: 'Enable' }).click();
  const confirm = pageA.getByRole('alertdialog', { name: 'Enable encryption?' });
  await expect(confirm).toContainText('Encryption cannot be disabled after enabling!');
  await keepScreenshot(pageA, 'enable-encryption-confirmation');
  await expectAccessible(pageA, '[role="alertdialog"]');
  await confirm.getByRole('button', { name: 'Enable' }).click();
  await expect(plainSettings.getByText('Messages are encrypted')).toBeVisible();
  expect((await roomState(hs.url, alice, plain, 'm.room.encryption')).body).toMatchObject({ algorithm: 'm.megolm.v1.aes-sha2' });
});

test('a public group made by one user is found by another in the directory, previewed and joined', async ({ pageA, pageB, makeUser, hs }) => {
  test.setTimeout(150_000);
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  await signIn(pageB, hs.url, bob);

  await section(pageB, 'Groups').click();
  await pageB.getByRole('button', { name: 'New Group' }).click();
  await pageB.getByRole('menuitem', { name: /New Public Group/ }).click();
  const create = panel(pageB, 'New Public Group');
  await expect(create.getByText('Anyone can find and join this room')).toBeVisible();
  const name = `Night Owls ${Date.now().toString(36)}`;
  await create.getByLabel('Public Room Name').fill(name);
  await create.getByLabel('Description (optional)').fill('For late readers');
  await create.getByRole('button', { name: 'Create' }).click();
  await expect(pageB.getByTestId('chat-area')).toContainText(name);
  const roomId = await selectedRoomId(pageB);
  expect((await roomState(hs.url, bob, roomId, 'm.room.encryption')).status).toBe(404);

  // History open to everyone lets the directory preview show messages.
  await openInfo(pageB);
  await pageB.getByRole('button', { name: /Group Settings/ }).click();
  const settings = panel(pageB, 'Group Settings');
  await expect(settings.getByText('Not available for public groups')).toBeVisible();
  await expect(settings.getByRole('switch', { name: 'Publish to directory' })).toHaveAttribute('aria-checked', 'true');
  await settings.getByRole('combobox', { name: 'Message History' }).selectOption('world_readable');
  await expect.poll(async () => (await roomState<{ history_visibility?: string }>(hs.url, bob, roomId, 'm.room.history_visibility')).body.history_visibility).toBe('world_readable');
  await sendText(hs.url, bob, roomId, 'Welcome, owls');

  await signIn(pageA, hs.url, alice);
  await section(pageA, 'Groups').click();
  await pageA.locator('label.vy-segmented__option', { hasText: 'Public' }).click();
  await pageA.getByRole('searchbox', { name: 'Search groups...' }).fill(name);
  const entry = pageA.locator(`.vy-public-row[data-room-id="${roomId}"]`);
  await expect(entry).toContainText(name);
  await expect(entry).toContainText('1 member');
  await keepScreenshot(pageA, 'public-directory');
  await expectAccessible(pageA, '.vy-sidebar');
  await entry.click();

  const preview = pageA.getByTestId('public-preview');
  await expect(preview).toContainText(name);
  await expect(preview).toContainText('For late readers');
  await expect(preview.getByText('Welcome, owls')).toBeVisible();
  await keepScreenshot(pageA, 'public-preview');
  await expectAccessible(pageA, '[data-testid="public-preview"]');
  await preview.getByRole('button', { name: 'Join Group' }).click();
  await expect(pageA.getByTestId('chat-area')).toContainText(name);
  expect(await selectedRoomId(pageA)).toBe(roomId);
  const members = await api<{ joined: Record<string, unknown> }>(hs.url, bob, 'GET', `/rooms/${enc(roomId)}/joined_members`);
  expect(Object.keys(members.joined).sort()).toEqual([alice.userId, bob.userId].sort());
});
