// The messenger screen on Synapse: chat list order and unread badges, the
// rail badge, reload, browser Back, the narrow and phone layouts, and the
// list's keyboard navigation.
import type { Page } from '@playwright/test';
import { api } from './fixtures/api';
import { createDirectChat, sendText } from './fixtures/rooms';
import { signIn } from './fixtures/session';
import { expect, test } from './fixtures/test';

const enc = encodeURIComponent;

/** Room rows of the open list, top to bottom, by their visible name line. */
function rowNames(page: Page): Promise<string[]> {
  return page.$$eval('.vy-room-row', (rows) =>
    rows
      .map((row) => ({ top: row.getBoundingClientRect().top, name: row.querySelector('.vy-room-row__name')?.textContent ?? '' }))
      .sort((a, b) => a.top - b.top)
      .map((r) => r.name),
  );
}

const row = (page: Page, name: string) => page.locator('.vy-room-row', { has: page.locator('.vy-room-row__name', { hasText: name }) });

test('a new message moves the chat to the top with its badge, the rail adds it up, and opening the chat clears both at once', async ({ page, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const carol = await makeUser('carol', { displayname: 'Carol' });
  const withBob = await createDirectChat(hs.url, alice, bob, { encrypted: false });
  await sendText(hs.url, alice, withBob, 'hi Bob');
  const withCarol = await createDirectChat(hs.url, alice, carol, { encrypted: false });
  await sendText(hs.url, alice, withCarol, 'hello Carol');

  await signIn(page, hs.url, alice);
  await expect.poll(() => rowNames(page)).toEqual(['Carol', 'Bob']);

  for (const text of ['one', 'two', 'three']) await sendText(hs.url, bob, withBob, text);
  await expect.poll(() => rowNames(page)).toEqual(['Bob', 'Carol']);
  const bobRow = row(page, 'Bob');
  await expect(bobRow).toContainText('three');
  await expect(bobRow.locator('.vy-badge')).toHaveText('3');
  await expect(page.getByTestId('chats-badge')).toHaveText('3');
  await expect(page.getByRole('button', { name: 'Chats, 3 unread' })).toBeVisible();

  await bobRow.click();
  await expect(bobRow.locator('.vy-badge')).toHaveCount(0, { timeout: 500 });
  await expect(page.getByTestId('chats-badge')).toHaveCount(0, { timeout: 500 });
  await expect(page.getByTestId('chat-area')).toBeVisible();
});

test('reload restores the section and the room; Back from a room returns to the list without a new entry', async ({ page, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const { room_id: group } = await api<{ room_id: string }>(hs.url, alice, 'POST', '/createRoom', { preset: 'private_chat', name: 'Reload Group' });
  await sendText(hs.url, alice, group, 'welcome');
  await createDirectChat(hs.url, alice, bob, { encrypted: false });
  await signIn(page, hs.url, alice);

  await page.getByRole('button', { name: 'Groups', exact: true }).click();
  await expect(page.getByRole('heading', { name: 'My Groups' })).toBeVisible();
  await expect(page.getByText('1 group', { exact: true })).toBeVisible();
  await row(page, 'Reload Group').click();
  await expect(page.getByTestId('chat-area')).toContainText('Reload Group');
  expect(new URL(page.url()).hash).toBe(`#/groups/room/${enc(group).replace(/!/g, '%21')}`);

  await page.reload();
  await expect(page.getByTestId('chat-area')).toContainText('Reload Group', { timeout: 60_000 });
  await expect(page.getByRole('button', { name: 'Groups', exact: true })).toHaveAttribute('aria-current', 'page');

  // Back from a room: the list entry comes back, and no entry is added.
  await page.getByRole('button', { name: 'Chats', exact: true }).click();
  await row(page, 'Bob').click();
  await expect(page.getByTestId('chat-area')).toBeVisible();
  const entries = await page.evaluate(() => history.length);
  await page.goBack();
  await expect(page.getByText('Select a chat')).toBeVisible();
  expect(new URL(page.url()).hash).toBe('#/chats');
  expect(await page.evaluate(() => history.length)).toBe(entries);
});

test('at 900 px the list and the room take turns; at 600 px the tab bar shows', async ({ page, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  await createDirectChat(hs.url, alice, bob, { encrypted: false });
  await page.setViewportSize({ width: 900, height: 800 });
  await signIn(page, hs.url, alice);

  const search = page.getByRole('searchbox', { name: 'Search chats' });
  await expect(search).toBeVisible();
  await expect(page.getByText('Select a chat')).toHaveCount(0);
  await row(page, 'Bob').click();
  await expect(page.getByTestId('chat-area')).toBeVisible();
  await expect(search).toHaveCount(0);
  await page.goBack();
  await expect(search).toBeVisible();
  await expect(page.getByTestId('chat-area')).toHaveCount(0);

  // A stored room the client does not know keeps the list on screen.
  await page.evaluate(() => localStorage.setItem('veyra-navigation', JSON.stringify({ state: { activeSection: 'chats', selectedRoomId: '!unknown:localhost' }, version: 0 })));
  await page.reload();
  await expect(search).toBeVisible({ timeout: 60_000 });

  await page.setViewportSize({ width: 600, height: 900 });
  const tabs = page.getByRole('navigation', { name: 'Primary navigation' });
  await expect(tabs).toBeVisible();
  await expect(page.getByRole('navigation', { name: 'Sections' })).toHaveCount(0);
  await expect(tabs.getByRole('button')).toHaveCount(5);
  for (const name of ['Chats', 'Groups', 'Apps', 'Settings', 'Profile']) await expect(tabs.getByRole('button', { name, exact: true })).toBeVisible();
  await row(page, 'Bob').click();
  await expect(page.getByTestId('chat-area')).toBeVisible();
  await expect(tabs).toHaveCount(0);
});

test('the list is driven by the keyboard: arrows move between chats, Enter opens one', async ({ page, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const carol = await makeUser('carol', { displayname: 'Carol' });
  await createDirectChat(hs.url, alice, bob, { encrypted: false });
  const withCarol = await createDirectChat(hs.url, alice, carol, { encrypted: false });
  await sendText(hs.url, carol, withCarol, 'latest');
  await signIn(page, hs.url, alice);
  await expect.poll(() => rowNames(page)).toEqual(['Carol', 'Bob']);

  await page.getByRole('searchbox', { name: 'Search chats' }).focus();
  await page.keyboard.press('Tab');
  await expect(row(page, 'Carol')).toBeFocused();
  await page.keyboard.press('ArrowDown');
  await expect(row(page, 'Bob')).toBeFocused();
  await page.keyboard.press('Enter');
  await expect(row(page, 'Bob')).toHaveAttribute('aria-current', 'true');
  await expect(page.getByTestId('chat-area')).toBeVisible();

  // The sidebar's edge is a slider: 8 px a step, 32 px with Shift; the width is kept.
  const handle = page.getByRole('slider', { name: 'Resize panel' });
  await expect(handle).toHaveAttribute('aria-valuenow', '424');
  await handle.focus();
  await page.keyboard.press('ArrowRight');
  await expect(handle).toHaveAttribute('aria-valuenow', '432');
  await page.keyboard.press('Shift+ArrowLeft');
  await expect(handle).toHaveAttribute('aria-valuenow', '400');
  expect(await page.evaluate(() => localStorage.getItem('veyra-panel-width-chat-list'))).toBe('400');

  // Search narrows the list; nothing found says so.
  await page.getByRole('searchbox', { name: 'Search chats' }).fill('car');
  await expect.poll(() => rowNames(page)).toEqual(['Carol']);
  await page.getByRole('searchbox', { name: 'Search chats' }).fill('zzz');
  await expect(page.getByText('No chats found')).toBeVisible();
});

test('under hash routing the history entries stay inside the messenger route', async ({ page, makeUser, hs }) => {
  await page.route('**/config.json', async (route) => {
    const config = (await (await route.fetch()).json()) as Record<string, unknown>;
    await route.fulfill({ json: { ...config, routing: { hash: true, basename: '/' } } });
  });
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const roomId = await createDirectChat(hs.url, alice, bob, { encrypted: false });
  await signIn(page, hs.url, alice);
  await expect(page.getByTestId('messenger')).toBeVisible();
  expect(new URL(page.url()).hash).toBe('#/im/chats');

  await row(page, 'Bob').click();
  await expect(page.getByTestId('chat-area')).toBeVisible();
  expect(new URL(page.url()).hash).toBe(`#/im/chats/room/${enc(roomId).replace(/!/g, '%21')}`);
  await page.reload();
  await expect(page.getByTestId('chat-area')).toBeVisible({ timeout: 60_000 });
  await page.goBack();
  await expect(page.getByText('Select a chat')).toBeVisible();
  expect(new URL(page.url()).hash).toBe('#/im/chats');
});

test('the room menu marks as read, mutes and unmutes, and leaves the open chat', async ({ page, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const carol = await makeUser('carol', { displayname: 'Carol' });
  const withBob = await createDirectChat(hs.url, alice, bob, { encrypted: false });
  const withCarol = await createDirectChat(hs.url, alice, carol, { encrypted: false });
  await sendText(hs.url, bob, withBob, 'one');
  await sendText(hs.url, bob, withBob, 'two');
  await signIn(page, hs.url, alice);
  const bobRow = row(page, 'Bob');
  await expect(bobRow.locator('.vy-badge')).toHaveText('2');

  await bobRow.click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Mark as Read' }).click();
  await expect(bobRow.locator('.vy-badge')).toHaveCount(0);
  await expect
    .poll(async () => (await api<{ rooms: { join: Record<string, { unread_notifications?: { notification_count?: number } }> } }>(hs.url, alice, 'GET', '/sync?timeout=0')).rooms.join[withBob]?.unread_notifications?.notification_count)
    .toBe(0);

  await bobRow.click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Mute' }).click();
  await expect(bobRow.getByRole('img', { name: 'Muted' })).toBeVisible();
  const rules = await api<{ global: { room: { rule_id: string; actions: unknown[] }[] } }>(hs.url, alice, 'GET', '/pushrules/');
  expect(rules.global.room.find((r) => r.rule_id === withBob)?.actions).toEqual(['dont_notify']);
  await bobRow.click({ button: 'right' });
  await page.keyboard.press('Escape');
  await expect(page.getByRole('menu')).toHaveCount(0);
  await bobRow.click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Unmute' }).click();
  await expect(bobRow.getByRole('img', { name: 'Muted' })).toHaveCount(0);

  await row(page, 'Carol').click();
  await expect(page.getByTestId('chat-area')).toBeVisible();
  await row(page, 'Carol').click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Leave Chat' }).click();
  await expect(row(page, 'Carol')).toHaveCount(0);
  await expect(page.getByText('Select a chat')).toBeVisible();
  const joined = await api<{ joined_rooms: string[] }>(hs.url, alice, 'GET', '/joined_rooms');
  expect(joined.joined_rooms).not.toContain(withCarol);
});

test('a "/webapp/…" deep link switches to Apps and leaves "/im"; only an https address would open an app', async ({ page, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  await signIn(page, hs.url, alice);
  const sections = page.getByRole('navigation', { name: 'Sections' });
  for (const url of ['javascript:alert(1)', 'https://apps.example/x']) {
    await page.goto(`/webapp/demo?name=Demo&url=${encodeURIComponent(url)}`);
    await expect(sections.getByRole('button', { name: 'Apps' })).toHaveAttribute('aria-current', 'page');
    await expect.poll(() => new URL(page.url()).pathname).toBe('/im');
  }
});
