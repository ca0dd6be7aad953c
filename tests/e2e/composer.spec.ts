// The composer on Synapse: each room keeps its own draft, reply target and
// edit across room switches; a direct chat whose partner has not joined yet
// blocks sending; the emotion picker writes its shortcode at the caret.
import type { Page } from '@playwright/test';
import { api } from './fixtures/api';
import { createRoom, joinRoom, markDirect, openRoom, sendText } from './fixtures/rooms';
import { signIn } from './fixtures/session';
import { expect, test } from './fixtures/test';

const composer = (page: Page) => page.getByRole('textbox', { name: 'Type a message...' });
const bubble = (page: Page, text: string) => page.getByTestId('message-bubble').filter({ hasText: text });

test('drafts, reply targets and edits stay with their room', async ({ page, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const first = await createRoom(hs.url, alice, { name: 'First room', join: [bob] });
  const second = await createRoom(hs.url, alice, { name: 'Second room', join: [bob] });
  await sendText(hs.url, bob, first, 'question in the first room');
  await sendText(hs.url, alice, second, 'my note in the second room');

  await signIn(page, hs.url, alice);
  await openRoom(page, first);
  await composer(page).fill('half-written answer');
  await bubble(page, 'question in the first room').click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Reply', exact: true }).click();
  await expect(page.getByTestId('reply-preview')).toBeVisible();

  await openRoom(page, second);
  await expect(composer(page)).toHaveValue('');
  await expect(page.getByTestId('reply-preview')).toHaveCount(0);
  await bubble(page, 'my note in the second room').click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Edit' }).click();
  await expect(page.getByRole('textbox', { name: 'Edit message' })).toHaveValue('my note in the second room');

  await openRoom(page, first);
  await expect(page.getByTestId('edit-bar')).toHaveCount(0);
  await expect(composer(page)).toHaveValue('half-written answer');
  await expect(page.getByTestId('reply-preview')).toContainText('question in the first room');

  await openRoom(page, second);
  await expect(page.getByRole('textbox', { name: 'Edit message' })).toHaveValue('my note in the second room');
  await page.getByRole('textbox', { name: 'Edit message' }).press('Escape');
  await expect(composer(page)).toHaveValue('');

  // Sending in the first room clears only its draft and reply.
  await openRoom(page, first);
  await composer(page).press('Enter');
  await expect(bubble(page, 'half-written answer').locator('.vy-quote')).toContainText('question in the first room');
  await expect(page.getByTestId('reply-preview')).toHaveCount(0);
});

test('a direct chat whose partner has not joined blocks sending; the emotion picker inserts at the caret', async ({ page, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const { room_id: roomId } = await api<{ room_id: string }>(hs.url, alice, 'POST', '/createRoom', {
    preset: 'trusted_private_chat',
    is_direct: true,
    invite: [bob.userId],
  });
  await markDirect(hs.url, alice, bob.userId, roomId);

  await signIn(page, hs.url, alice);
  await openRoom(page, roomId);
  // The invited partner names the chat.
  await expect(page.getByTestId('chat-title')).toHaveText('Bob');
  await expect(page.getByTestId('send-blocked')).toHaveText('Wait for the recipient to accept the invitation before sending messages.');
  await composer(page).fill('hello?');
  await composer(page).press('Enter');
  await expect(composer(page)).toHaveValue('hello?\n');
  await expect(page.getByRole('button', { name: 'Send' })).toBeDisabled();

  // The picker writes the shortcode where the caret is and closes.
  await composer(page).fill('hello there');
  await composer(page).evaluate((el: HTMLTextAreaElement) => el.setSelectionRange(6, 6));
  await page.getByRole('button', { name: 'Emotions' }).click();
  await expect(page.getByTestId('emotion-form')).toBeVisible();
  await page.getByTestId('emotion-form').getByRole('button', { name: 'Support' }).click();
  await expect(page.getByTestId('emotion-form')).toHaveCount(0);
  await expect(composer(page)).toHaveValue('hello :support:there');
  await expect(composer(page)).toBeFocused();
  expect(await composer(page).evaluate((el: HTMLTextAreaElement) => el.selectionStart)).toBe(15);

  // Escape closes an open form and goes no further.
  await page.getByRole('button', { name: 'Emotions' }).click();
  await page.keyboard.press('Escape');
  await expect(page.getByTestId('emotion-form')).toHaveCount(0);

  // Once bob joins, sending works.
  await joinRoom(hs.url, bob, roomId);
  await expect(page.getByTestId('send-blocked')).toHaveCount(0);
  await composer(page).press('Enter');
  await expect(bubble(page, 'hello')).toBeVisible();
});
