// Folders on Synapse: a three-level tree with chats in it, kept in account
// data so it survives a reload and shows in a second session of the same
// user; the limits of the tree, and deleting a subtree.
import type { Locator, Page } from '@playwright/test';
import { hsRequest } from './fixtures/api';
import { createDirectChat } from './fixtures/rooms';
import { keepScreenshot, expectAccessible } from './fixtures/screens';
import { signIn } from './fixtures/session';
import type { TestUser } from './fixtures/stack';
import { expect, test } from './fixtures/test';

const enc = encodeURIComponent;
const FOLDERS = 'io.veyra.local.folders';

interface StoredFolder {
  id: string;
  name: string;
  parentId: string | null;
  roomIds: string[];
}

async function storedFolders(hsUrl: string, user: TestUser): Promise<StoredFolder[]> {
  const res = await hsRequest<{ folders?: StoredFolder[] }>(hsUrl, user, 'GET', `/_matrix/client/v3/user/${enc(user.userId)}/account_data/${FOLDERS}`);
  return res.ok ? (res.body.folders ?? []) : [];
}

const sidebar = (page: Page) => page.getByTestId('folders-sidebar');
const folderRow = (page: Page, name: string): Locator => sidebar(page).locator('.vy-folder-row', { has: page.locator('.vy-folder-row__name', { hasText: new RegExp(`^${name}$`) }) });
const folderButton = (page: Page, name: string) => folderRow(page, name).locator('.vy-folder-row__main');
const chatRow = (page: Page, name: string) => page.locator('.vy-room-row', { has: page.locator('.vy-room-row__name', { hasText: name }) });

async function openFolders(page: Page): Promise<void> {
  await page.getByRole('navigation', { name: 'Sections' }).getByRole('button', { name: 'Folders', exact: true }).click();
  await expect(sidebar(page).getByRole('heading', { name: 'Folders' })).toBeVisible();
}

async function createFolderFromPanel(page: Page, name: string): Promise<void> {
  await expect(page.getByRole('heading', { name: 'Create Folder' })).toBeVisible();
  await page.getByLabel('Name').fill(name);
  await page.getByRole('button', { name: 'Create', exact: true }).click();
  await expect(folderRow(page, name)).toBeVisible();
}

async function createRootFolder(page: Page, name: string): Promise<void> {
  await sidebar(page).getByRole('button', { name: 'Create Folder' }).click();
  await createFolderFromPanel(page, name);
}

async function folderMenu(page: Page, name: string): Promise<Locator> {
  await folderButton(page, name).click({ button: 'right' });
  const menu = page.getByRole('menu', { name: 'Folder actions' });
  await expect(menu).toBeVisible();
  return menu;
}

async function createSubfolder(page: Page, parent: string, name: string): Promise<void> {
  await (await folderMenu(page, parent)).getByRole('menuitem', { name: 'Create subfolder' }).click();
  await createFolderFromPanel(page, name);
}

async function expand(page: Page, name: string): Promise<void> {
  const toggle = folderRow(page, name).locator('.vy-folder-row__chevron');
  if ((await toggle.getAttribute('aria-expanded')) !== 'true') await toggle.click();
  await expect(toggle).toHaveAttribute('aria-expanded', 'true');
}

/** Adds the chat to the folder through the chat list's room menu. */
async function addChatToFolder(page: Page, chat: string, folder: string): Promise<void> {
  await page.getByRole('navigation', { name: 'Sections' }).getByRole('button', { name: 'Chats', exact: true }).click();
  await chatRow(page, chat).click({ button: 'right' });
  const menu = page.getByRole('menu', { name: 'Chat actions' });
  await menu.getByRole('menuitem', { name: 'Add to Folder' }).hover();
  await page.getByRole('menu', { name: 'Add to Folder' }).getByRole('menuitemcheckbox', { name: folder }).click();
  await expect(menu).toHaveCount(0);
}

/** Drags with the mouse, so the drop zones that appear once a drag started are there to drop on. */
async function dragOnto(page: Page, source: Locator, target: () => Locator): Promise<void> {
  const from = (await source.boundingBox())!;
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(from.x + from.width / 2 + 8, from.y + from.height / 2 + 8, { steps: 4 });
  const to = (await target().boundingBox())!;
  await page.mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 8 });
  await page.mouse.up();
}

async function expectTree(page: Page): Promise<void> {
  await expect(folderRow(page, 'Work')).toBeVisible({ timeout: 30_000 });
  await expand(page, 'Work');
  await expand(page, 'Team');
  await expand(page, 'Core');
  await expect(sidebar(page).locator('.vy-folder-room', { hasText: 'Carol' })).toBeVisible();
  await expect(sidebar(page).locator('.vy-folder-room', { hasText: 'Bob' })).toBeVisible();
  // Core sits on the third level: its row is indented twice, and its chat under it.
  const indent = (l: Locator) => l.evaluate((el) => parseFloat(getComputedStyle(el).paddingInlineStart));
  expect(await indent(folderRow(page, 'Core'))).toBeGreaterThan(await indent(folderRow(page, 'Team')));
  expect(await indent(folderRow(page, 'Team'))).toBeGreaterThan(await indent(folderRow(page, 'Work')));
}

test('a three-level tree with chats survives a reload, shows in a second session, keeps to its limits, and deleting a folder takes its subtree but not the chats', async ({ pageA, pageB, makeUser, hs }) => {
  test.setTimeout(180_000);
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const carol = await makeUser('carol', { displayname: 'Carol' });
  await createDirectChat(hs.url, alice, bob, { encrypted: false });
  await createDirectChat(hs.url, alice, carol, { encrypted: false });
  await signIn(pageA, hs.url, alice);

  await openFolders(pageA);
  await expect(sidebar(pageA).getByText('No folders yet')).toBeVisible();
  await sidebar(pageA).getByRole('button', { name: 'Create Folder' }).click();
  await keepScreenshot(pageA, 'folders-create-panel');
  await expectAccessible(pageA);
  await createFolderFromPanel(pageA, 'Work');
  await createSubfolder(pageA, 'Work', 'Team');
  await expand(pageA, 'Work');
  await createSubfolder(pageA, 'Team', 'Core');

  // The third level offers no deeper folder.
  await expand(pageA, 'Team');
  const coreMenu = await folderMenu(pageA, 'Core');
  await expect(coreMenu.getByRole('menuitem', { name: 'Rename' })).toBeVisible();
  await expect(coreMenu.getByRole('menuitem', { name: 'Create subfolder' })).toHaveCount(0);
  await pageA.keyboard.press('Escape');

  await addChatToFolder(pageA, 'Bob', 'Core');
  await addChatToFolder(pageA, 'Carol', 'Work');
  await expect
    .poll(async () => (await storedFolders(hs.url, alice)).map((f) => [f.name, f.roomIds.length]))
    .toEqual([['Work', 1], ['Team', 0], ['Core', 1]]);

  await openFolders(pageA);
  await expectTree(pageA);
  await keepScreenshot(pageA, 'folders-tree');
  await expectAccessible(pageA, '[data-testid="folders-sidebar"]');

  await pageA.reload();
  await openFolders(pageA);
  await expectTree(pageA);

  // The same user on another device.
  await signIn(pageB, hs.url, alice, { deviceName: 'second device' });
  await openFolders(pageB);
  await expectTree(pageB);

  // Ten folders at the top: the button says so; an eleventh, even by moving, is refused.
  await openFolders(pageA);
  for (let i = 1; i <= 9; i++) await createRootFolder(pageA, `Root ${i}`);
  const maxButton = sidebar(pageA).getByRole('button', { name: 'Max 10 folders' });
  await expect(maxButton).toBeDisabled();
  await expand(pageA, 'Work');
  await dragOnto(pageA, folderButton(pageA, 'Team'), () => sidebar(pageA).getByText('Drop here to move the folder to the top level'));
  await expect(sidebar(pageA).getByRole('alert')).toHaveText('Maximum number of folders (10) reached');

  // A fourth level is refused too: a folder with a subfolder cannot go under a second-level one.
  await expand(pageA, 'Team');
  await createSubfolder(pageA, 'Root 1', 'Inner');
  await dragOnto(pageA, folderButton(pageA, 'Root 1'), () => folderButton(pageA, 'Team'));
  await expect(sidebar(pageA).getByRole('alert')).toHaveText('Maximum folder depth (3) reached');

  // Deleting "Work" takes Team and Core with it; the chats stay in the chat list.
  await (await folderMenu(pageA, 'Work')).getByRole('menuitem', { name: 'Delete' }).click();
  const confirm = pageA.getByRole('alertdialog', { name: 'Delete folder "Work"?' });
  await confirm.getByRole('button', { name: 'Delete' }).click();
  await expect(folderRow(pageA, 'Work')).toHaveCount(0);
  await expect(folderRow(pageA, 'Core')).toHaveCount(0);
  await expect.poll(async () => (await storedFolders(hs.url, alice)).map((f) => f.name).filter((n) => ['Work', 'Team', 'Core'].includes(n))).toEqual([]);
  await expect(folderRow(pageB, 'Work')).toHaveCount(0, { timeout: 30_000 });
  await pageA.getByRole('navigation', { name: 'Sections' }).getByRole('button', { name: 'Chats', exact: true }).click();
  await expect(chatRow(pageA, 'Bob')).toBeVisible();
  await expect(chatRow(pageA, 'Carol')).toBeVisible();
});
