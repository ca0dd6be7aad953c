// The archive and pins on Synapse, and what a failed read of the folders and
// archive records does: nothing is written over them until a read worked.
import type { Page, Route } from '@playwright/test';
import { api, hsRequest } from './fixtures/api';
import { createDirectChat } from './fixtures/rooms';
import { expectAccessible, keepScreenshot } from './fixtures/screens';
import { signIn } from './fixtures/session';
import type { TestUser } from './fixtures/stack';
import { expect, test } from './fixtures/test';

const enc = encodeURIComponent;
const ARCHIVE = 'io.veyra.chats.archive';
const FOLDERS = 'io.veyra.local.folders';

function accountData<T = Record<string, unknown>>(hsUrl: string, user: TestUser, type: string) {
  return hsRequest<T>(hsUrl, user, 'GET', `/_matrix/client/v3/user/${enc(user.userId)}/account_data/${type}`);
}

/** Room rows of the open list, top to bottom, by their name line. */
function rowNames(page: Page): Promise<string[]> {
  return page.$$eval('.vy-room-list .vy-room-row:not(.vy-archive-entry)', (rows) =>
    rows
      .map((row) => ({ top: row.getBoundingClientRect().top, name: row.querySelector('.vy-room-row__name')?.textContent ?? '' }))
      .sort((a, b) => a.top - b.top)
      .map((r) => r.name),
  );
}

const row = (page: Page, name: string) => page.locator('.vy-room-row', { has: page.locator('.vy-room-row__name', { hasText: new RegExp(`^${name}$`) }) });
const archiveEntry = (page: Page) => page.locator('.vy-archive-entry');

async function roomMenu(page: Page, name: string, item: string): Promise<void> {
  await row(page, name).click({ button: 'right' });
  await page.getByRole('menu', { name: 'Chat actions' }).getByRole('menuitem', { name: item, exact: true }).click();
}

test('archiving hides a chat from the list and shows it in the archive, on both devices; pins keep their order', async ({ pageA, pageB, makeUser, hs }) => {
  test.setTimeout(150_000);
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const people = await Promise.all(['Bob', 'Carol', 'Dave'].map((name) => makeUser(name.toLowerCase(), { displayname: name })));
  const rooms: string[] = [];
  for (const person of people) rooms.push(await createDirectChat(hs.url, alice, person, { encrypted: false }));
  const withCarol = rooms[1];
  await signIn(pageA, hs.url, alice);
  await signIn(pageB, hs.url, alice, { deviceName: 'second device' });
  await expect.poll(() => rowNames(pageA)).toEqual(['Dave', 'Carol', 'Bob']);

  // Pins come first in the order they were pinned; dragging one onto another takes its place.
  await roomMenu(pageA, 'Bob', 'Pin');
  await roomMenu(pageA, 'Carol', 'Pin');
  await expect.poll(() => rowNames(pageA)).toEqual(['Bob', 'Carol', 'Dave']);
  await row(pageA, 'Carol').dragTo(row(pageA, 'Bob'));
  await expect.poll(() => rowNames(pageA)).toEqual(['Carol', 'Bob', 'Dave']);
  // The keyboard does the same: Alt+Down moves Carol below Bob again.
  await row(pageA, 'Carol').focus();
  await pageA.keyboard.press('Alt+ArrowDown');
  await expect.poll(() => rowNames(pageA)).toEqual(['Bob', 'Carol', 'Dave']);
  await expect.poll(() => rowNames(pageB)).toEqual(['Bob', 'Carol', 'Dave']);

  // Archiving: gone from the list, counted by the archive entry, muted, and the same on the other device.
  await roomMenu(pageA, 'Carol', 'Archive');
  await expect.poll(() => rowNames(pageA)).toEqual(['Bob', 'Dave']);
  await expect(archiveEntry(pageA)).toContainText('Archive');
  await expect(archiveEntry(pageA)).toContainText('1 chat');
  await expect
    .poll(async () => (await accountData<{ archivedRoomIds: string[]; pinnedRoomIds: string[] }>(hs.url, alice, ARCHIVE)).body)
    .toMatchObject({ version: 1, archivedRoomIds: [withCarol], pinnedRoomIds: [rooms[0]] });
  await expect.poll(async () => (await hsRequest(hs.url, alice, 'GET', `/_matrix/client/v3/pushrules/global/room/${enc(withCarol)}`)).body).toMatchObject({ actions: ['dont_notify'] });
  await expect.poll(() => rowNames(pageB)).toEqual(['Bob', 'Dave']);
  await expect(archiveEntry(pageB)).toContainText('1 chat');
  await keepScreenshot(pageA, 'chat-list-with-archive-entry');

  await archiveEntry(pageA).click();
  await expect(pageA.getByRole('heading', { name: /Archive/ })).toBeVisible();
  await expect.poll(() => rowNames(pageA)).toEqual(['Carol']);
  await keepScreenshot(pageA, 'archive-view');
  await expectAccessible(pageA, '.vy-sidebar');

  // Pinning inside the archive uses the archive's own list; unarchiving brings the chat back.
  await roomMenu(pageA, 'Carol', 'Pin');
  await expect.poll(async () => (await accountData(hs.url, alice, ARCHIVE)).body).toMatchObject({ archivedPinnedRoomIds: [withCarol] });
  await roomMenu(pageA, 'Carol', 'Unarchive');
  await expect(pageA.getByText('No archived chats')).toBeVisible();
  await pageA.locator('.vy-breadcrumb__back').click();
  // Archiving took Carol out of the pins: back in the list, she goes by activity.
  await expect.poll(() => rowNames(pageA)).toEqual(['Bob', 'Dave', 'Carol']);
  await expect.poll(async () => (await accountData(hs.url, alice, ARCHIVE)).body).toMatchObject({ archivedRoomIds: [], archivedPinnedRoomIds: [] });
});

test('a read of the records that fails does not let a local change overwrite them; once a read works, changes keep what was there', async ({ page, makeUser, hs }) => {
  test.setTimeout(150_000);
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const carol = await makeUser('carol', { displayname: 'Carol' });
  const withBob = await createDirectChat(hs.url, alice, bob, { encrypted: false });
  const withCarol = await createDirectChat(hs.url, alice, carol, { encrypted: false });
  const folders = { version: 1, updatedAt: 1, folders: [{ id: 'folder_1_aaaaaaa', name: 'Kept', parentId: null, roomIds: [withBob], order: 0, createdAt: 1, updatedAt: 1 }] };
  const archive = { version: 1, archivedRoomIds: [withCarol], pinnedRoomIds: [], archivedPinnedRoomIds: [], updatedAt: 1 };
  await api(hs.url, alice, 'PUT', `/user/${enc(alice.userId)}/account_data/${FOLDERS}`, folders);
  await api(hs.url, alice, 'PUT', `/user/${enc(alice.userId)}/account_data/${ARCHIVE}`, archive);

  // The first sync comes without the two records (as a cached or filtered sync may), and reading them answers 500.
  let failing = true;
  let failedReads = 0;
  await page.route('**/_matrix/client/v3/sync?**', async (route: Route) => {
    if (new URL(route.request().url()).searchParams.has('since')) return route.continue();
    const response = await route.fetch();
    const body = await response.json();
    if (body.account_data?.events) {
      body.account_data.events = body.account_data.events.filter((e: { type: string }) => e.type !== FOLDERS && e.type !== ARCHIVE);
    }
    await route.fulfill({ response, json: body });
  });
  for (const type of [FOLDERS, ARCHIVE]) {
    await page.route(`**/account_data/${type}`, async (route: Route) => {
      if (route.request().method() !== 'GET' || !failing) return route.continue();
      failedReads += 1;
      await route.fulfill({ status: 500, json: { errcode: 'M_UNKNOWN', error: 'Internal server error' } });
    });
  }

  await signIn(page, hs.url, alice);
  await expect(page.getByText(/Archive could not be loaded: .*Trying again/)).toBeVisible();
  expect(failedReads).toBeGreaterThanOrEqual(2);

  // Local changes are not possible while the records are unknown.
  await row(page, 'Bob').click({ button: 'right' });
  const menu = page.getByRole('menu', { name: 'Chat actions' });
  await expect(menu.getByRole('menuitem', { name: 'Archive', exact: true })).toHaveAttribute('aria-disabled', 'true');
  await expect(menu.getByRole('menuitem', { name: 'Pin', exact: true })).toHaveAttribute('aria-disabled', 'true');
  await menu.getByRole('menuitem', { name: 'Archive', exact: true }).click({ force: true });
  await page.keyboard.press('Escape');
  await page.getByRole('navigation', { name: 'Sections' }).getByRole('button', { name: 'Folders', exact: true }).click();
  await expect(page.getByText(/Folders could not be loaded: .*Trying again/)).toBeVisible();
  await expect(page.getByTestId('folders-sidebar').getByRole('button', { name: 'Create Folder' })).toBeDisabled();
  await keepScreenshot(page, 'folders-read-failed');
  await expectAccessible(page, '[data-testid="folders-sidebar"]');
  expect((await accountData(hs.url, alice, FOLDERS)).body).toEqual(folders);
  expect((await accountData(hs.url, alice, ARCHIVE)).body).toEqual(archive);

  // The server answers again: the records load, and the next change keeps what they held.
  failing = false;
  await page.getByTestId('folders-sidebar').getByRole('button', { name: 'Retry' }).click();
  await expect(page.locator('.vy-folder-row__name', { hasText: 'Kept' })).toBeVisible();
  await page.getByTestId('folders-sidebar').getByRole('button', { name: 'Create Folder' }).click();
  await page.getByLabel('Name').fill('Added');
  await page.getByRole('button', { name: 'Create', exact: true }).click();
  await expect
    .poll(async () => ((await accountData<{ folders: { name: string; roomIds: string[] }[] }>(hs.url, alice, FOLDERS)).body.folders ?? []).map((f) => [f.name, f.roomIds]))
    .toEqual([['Kept', [withBob]], ['Added', []]]);

  await page.getByRole('navigation', { name: 'Sections' }).getByRole('button', { name: 'Chats', exact: true }).click();
  await expect(archiveEntry(page)).toContainText('1 chat', { timeout: 30_000 });
  await expect.poll(() => rowNames(page)).toEqual(['Bob']);
  await roomMenu(page, 'Bob', 'Archive');
  await expect
    .poll(async () => ((await accountData<{ archivedRoomIds: string[] }>(hs.url, alice, ARCHIVE)).body.archivedRoomIds ?? []).sort())
    .toEqual([withBob, withCarol].sort());
});
