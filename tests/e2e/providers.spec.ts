// Provider apps against Synapse and the store stand-in: installed without a
// restart, they add a rail item that opens their full-screen part, and panel
// buttons to the chat header (compact inside the chat, or an inline panel over
// the main area); a provider that throws while loading costs nothing else.
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures/test';
import { createDirectChat, openRoom } from './fixtures/rooms';
import { signIn } from './fixtures/session';
import { expectAccessible, keepScreenshot } from './fixtures/screens';
import { installByHook, waitForAppPlatform, type WithAppsHooks } from './appsHelpers';

const rail = (page: Page) => page.getByRole('navigation', { name: 'Sections' });
const header = (page: Page) => page.getByTestId('chat-header');

test('a provider app adds its rail item and chat-header panels without a restart; a broken provider leaves header and rail working', async ({ pageA, hs, makeUser }) => {
  const alice = await makeUser('alice');
  const bob = await makeUser('bob', { displayname: 'Bob Builder' });
  const roomId = await createDirectChat(hs.url, alice, bob, { encrypted: false });
  await signIn(pageA, hs.url, alice);
  await waitForAppPlatform(pageA);

  // The broken one first: its bundle throws while it is evaluated.
  await installByHook(pageA, 'test.provider.broken');
  await expect(pageA.locator('[data-provider-app="test.provider.broken"]')).toContainText('Broken provider exploded while loading');
  await expect(rail(pageA).getByRole('button', { name: 'Broken' })).toHaveCount(0);

  // Installing the working provider starts it at once; its rail item appears.
  await installByHook(pageA, 'test.provider');
  const item = rail(pageA).getByRole('button', { name: 'Test Board' });
  await expect(item).toBeVisible();
  await item.click();
  await expect(pageA.getByRole('heading', { name: 'Test board' })).toBeVisible();
  await expect(item).toHaveAttribute('aria-current', 'page');
  await expect(rail(pageA).getByRole('button', { name: 'Apps' })).not.toHaveAttribute('aria-current', 'page');
  await keepScreenshot(pageA, 'providers-full-screen');
  await expectAccessible(pageA, 'nav');

  // The rail's sections still work; the chat header gains the provider's panel buttons.
  await rail(pageA).getByRole('button', { name: 'Chats' }).click();
  await openRoom(pageA, roomId);
  const compactButton = header(pageA).getByRole('button', { name: 'Test compact panel' });
  await expect(compactButton).toBeVisible();
  await expect(header(pageA).getByRole('button', { name: 'Chat info' })).toBeVisible();

  const compact = pageA.getByTestId('compact-app-panel');
  await compactButton.click();
  await expect(compact).toContainText(`Panel for no name (${roomId})`);
  await expect(compactButton).toHaveAttribute('aria-pressed', 'true');
  await keepScreenshot(pageA, 'providers-compact-panel');
  await expectAccessible(pageA, '[data-testid="compact-app-panel"]');
  await compactButton.click();
  await expect(compact).toBeHidden();
  await compactButton.click();
  await expect(compact).toBeVisible();
  await pageA.getByRole('textbox', { name: 'Panel note' }).click();
  await pageA.keyboard.press('Escape');
  await expect(compact).toBeHidden();

  // The other panel covers the main area, titled by its registration and given the partner's name.
  await header(pageA).getByRole('button', { name: 'Test inline panel' }).click();
  const inline = pageA.getByRole('region', { name: 'Test inline panel' });
  await expect(inline.getByRole('heading', { name: 'Test inline panel' })).toBeVisible();
  await expect(inline.getByTestId('provider-panel-room')).toHaveText(`Panel for Bob Builder (${roomId})`);
  await keepScreenshot(pageA, 'providers-inline-panel');
  await inline.getByRole('button', { name: 'Close panel' }).click();
  await expect(pageA.locator(`[data-testid="chat-area"][data-room-id="${roomId}"]`)).toBeVisible();

  // A panel that says it is not available in this room has no button here.
  await pageA.evaluate((id) => (window as unknown as { __veyraProbe: Record<string, { storage: { set(k: string, v: string): void } }> }).__veyraProbe['test.provider'].storage.set('hidden-in', id), roomId);
  await rail(pageA).getByRole('button', { name: 'Groups' }).click();
  await rail(pageA).getByRole('button', { name: 'Chats' }).click();
  await openRoom(pageA, roomId);
  await expect(compactButton).toBeVisible();
  await expect(header(pageA).getByRole('button', { name: 'Test inline panel' })).toHaveCount(0);

  // Removing the app takes its rail item and panels with it.
  await pageA.evaluate(() => (window as unknown as WithAppsHooks).__veyraTest.apps.registry.getState().uninstallApp('test.provider'));
  await expect(item).toHaveCount(0);
  await expect(compactButton).toHaveCount(0);
});
