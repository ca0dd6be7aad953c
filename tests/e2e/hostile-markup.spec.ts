// A message whose markup the parser turns into a document without a body
// (a <frameset>) once replaced the whole messenger by the crash dialog, again
// after every reload. It must cost at most its own row, drawn as plain text.
import { createRoom, openRoom, sendHtml, sendText } from './fixtures/rooms';
import { signIn, waitForMessenger } from './fixtures/session';
import { expect, test } from './fixtures/test';

test('a <frameset> message shows as its plain body and the messenger keeps working, also after a reload', async ({ page, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const roomId = await createRoom(hs.url, alice, { name: 'Frames', join: [bob] });
  const otherId = await createRoom(hs.url, alice, { name: 'Elsewhere', join: [bob] });
  await sendText(hs.url, bob, roomId, 'before the frames');

  await signIn(page, hs.url, alice);
  await openRoom(page, roomId);
  const chat = page.locator(`[data-testid="chat-area"][data-room-id="${roomId}"]`);
  await expect(chat.getByText('before the frames')).toBeVisible();

  // Newest events of the open (and remembered) room.
  await sendHtml(hs.url, bob, roomId, 'first plain body', '<frameset></frameset>');
  await sendHtml(hs.url, bob, roomId, 'second plain body', '<div><frameset onload=x></div>');
  await expect(chat.getByText('first plain body')).toBeVisible({ timeout: 30_000 });
  await expect(chat.getByText('second plain body')).toBeVisible();
  await expect(page.getByTestId('client-crashed')).toHaveCount(0);

  // The room is restored after a reload and still draws.
  await page.reload();
  await waitForMessenger(page);
  await expect(chat.getByText('second plain body')).toBeVisible({ timeout: 30_000 });
  await expect(chat.getByText('first plain body')).toBeVisible();
  await expect(page.getByTestId('client-crashed')).toHaveCount(0);

  // And the messenger is usable: send a message here, then open another room.
  const composer = chat.getByRole('textbox').first();
  await composer.fill('still here');
  await composer.press('Enter');
  await expect(chat.getByTestId('message-bubble').filter({ hasText: 'still here' })).toBeVisible();
  await page.getByRole('button', { name: 'Groups' }).click();
  await page.getByText('Elsewhere', { exact: true }).click();
  await expect(page.locator(`[data-testid="chat-area"][data-room-id="${otherId}"]`)).toBeVisible();
  await expect(page.getByTestId('client-crashed')).toHaveCount(0);
});
