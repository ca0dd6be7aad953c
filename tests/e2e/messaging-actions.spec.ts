// What two users do to messages on Synapse: replies, edits (and an edit
// forged by someone else), reactions toggled on and off, poll votes,
// emotion shortcodes, and the typing line.
import type { Page } from '@playwright/test';
import { createRoom, openRoom, sendEvent, sendPoll, sendText, votePoll } from './fixtures/rooms';
import { signIn } from './fixtures/session';
import type { TestUser } from './fixtures/stack';
import { expect, test } from './fixtures/test';

const bubble = (page: Page, text: string) => page.getByTestId('message-bubble').filter({ hasText: text });
const row = (page: Page, text: string) => page.locator('.vy-msg').filter({ has: bubble(page, text) });
const composer = (page: Page) => page.getByRole('textbox', { name: 'Type a message...' });

async function twoInRoom(pageA: Page, pageB: Page, hsUrl: string, alice: TestUser, bob: TestUser, roomId: string) {
  await Promise.all([signIn(pageA, hsUrl, alice), signIn(pageB, hsUrl, bob)]);
  await Promise.all([openRoom(pageA, roomId), openRoom(pageB, roomId)]);
}

async function send(page: Page, text: string) {
  await composer(page).fill(text);
  await composer(page).press('Enter');
  await expect(composer(page)).toHaveValue('');
}

test('a reply quotes its target and shows typed markup as text; an edit shows "edited", an edit forged by another sender is ignored', async ({ pageA, pageB, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const roomId = await createRoom(hs.url, alice, { name: 'Actions', join: [bob] });
  await twoInRoom(pageA, pageB, hs.url, alice, bob, roomId);

  await send(pageB, 'Original from bob');
  await expect(bubble(pageA, 'Original from bob')).toBeVisible();

  // Reply from the message menu.
  await bubble(pageA, 'Original from bob').click({ button: 'right' });
  await pageA.getByRole('menuitem', { name: 'Reply', exact: true }).click();
  await expect(pageA.getByTestId('reply-preview')).toContainText('Replying to Bob');
  await expect(pageA.getByTestId('reply-preview')).toContainText('Original from bob');
  await send(pageA, 'Answer <b>not bold</b>');
  await expect(pageA.getByTestId('reply-preview')).toHaveCount(0);

  for (const page of [pageA, pageB]) {
    const reply = bubble(page, 'Answer <b>not bold</b>');
    await expect(reply).toBeVisible();
    await expect(reply.locator('.vy-quote')).toContainText('Original from bob');
    await expect(reply.locator('b')).toHaveCount(0);
  }

  // Clicking the quote brings the replied message into view, highlighted.
  await bubble(pageB, 'Answer <b>not bold</b>').locator('.vy-quote').click();
  await expect(pageB.locator('.vy-timeline__row--highlight')).toContainText('Original from bob');

  // Edit from the message menu: Enter saves.
  await row(pageA, 'Answer <b>not bold</b>').getByRole('button', { name: 'More actions' }).click({ force: true });
  await pageA.getByRole('menuitem', { name: 'Edit' }).click();
  const editField = pageA.getByRole('textbox', { name: 'Edit message' });
  await expect(editField).toBeFocused();
  await editField.fill('Answer, edited');
  await editField.press('Enter');
  await expect(pageA.getByTestId('edit-bar')).toHaveCount(0);
  for (const page of [pageA, pageB]) {
    const edited = row(page, 'Answer, edited');
    await expect(edited).toBeVisible();
    await expect(edited.locator('.vy-msg__edited')).toHaveText('edited');
    await expect(edited.locator('.vy-quote')).toContainText('Original from bob');
  }

  // Bob forges an edit of alice's message through the API; nobody shows it.
  const rowId = await pageA.locator('[id^="event-"]', { has: bubble(pageA, 'Answer, edited') }).getAttribute('id');
  const target = rowId?.slice('event-'.length);
  expect(target).toMatch(/^\$/);
  await sendEvent(hs.url, bob, roomId, 'm.room.message', {
    msgtype: 'm.text',
    body: '* FORGED',
    'm.new_content': { msgtype: 'm.text', body: 'FORGED' },
    'm.relates_to': { rel_type: 'm.replace', event_id: target },
  });
  await sendText(hs.url, bob, roomId, 'after the forgery');
  for (const page of [pageA, pageB]) {
    await expect(bubble(page, 'after the forgery')).toBeVisible();
    await expect(bubble(page, 'Answer, edited')).toBeVisible();
    await expect(page.getByText('FORGED')).toHaveCount(0);
  }
});

test('reactions toggle, poll votes count with percentages, ":agree: hi" arrives as the icon and "hi", and the typing line comes and goes', async ({ pageA, pageB, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const carol = await makeUser('carol', { displayname: 'Carol' });
  const roomId = await createRoom(hs.url, alice, { name: 'Reactions', join: [bob, carol] });
  await twoInRoom(pageA, pageB, hs.url, alice, bob, roomId);

  // Shortcodes become the emotion.
  await send(pageA, ':agree: hi');
  const greeting = bubble(pageB, 'hi');
  await expect(greeting.getByRole('img', { name: 'agree' })).toBeVisible();
  await expect(greeting).toHaveText('hi');
  await expect(pageB.getByText(':agree:')).toHaveCount(0);

  // Bob reacts from the menu; alice adds hers with the chip and takes it back.
  await greeting.click({ button: 'right' });
  await pageB.getByRole('menuitem', { name: 'Support' }).click();
  const chipA = row(pageA, 'hi').locator('.vy-reaction');
  const chipB = row(pageB, 'hi').locator('.vy-reaction');
  await expect(chipA).toHaveText('1');
  await expect(chipA).toHaveAttribute('aria-pressed', 'false');
  await chipA.click();
  await expect(chipA).toHaveText('2');
  await expect(chipA).toHaveAttribute('aria-pressed', 'true');
  await expect(chipB).toHaveText('2');
  await chipA.click();
  await expect(chipA).toHaveText('1');
  await expect(chipB).toHaveText('1');
  // Bob toggles his off: the chip goes away for both.
  await expect(chipB).toHaveAttribute('aria-pressed', 'true');
  await chipB.click();
  await expect(chipA).toHaveCount(0);
  await expect(chipB).toHaveCount(0);

  // A poll: alice and carol choose "Yes", bob "No".
  const pollId = await sendPoll(hs.url, bob, roomId, 'Ship it?', ['Yes', 'No']);
  const pollA = pageA.locator('.vy-poll').filter({ hasText: 'Ship it?' });
  await expect(pollA).toContainText('No votes');
  await pollA.getByRole('button', { name: 'Yes' }).click();
  await votePoll(hs.url, carol, roomId, pollId, 'a1');
  await pageB.locator('.vy-poll').filter({ hasText: 'Ship it?' }).getByRole('button', { name: 'No' }).click();
  await expect(pollA.getByRole('button', { name: /Yes/ })).toContainText('2 (67%)');
  await expect(pollA.getByRole('button', { name: /No/ })).toContainText('1 (33%)');
  await expect(pollA).toContainText('3 votes');
  await expect(pollA.getByRole('button', { name: /Yes/ })).toBeDisabled();
  await expect(pollA.getByRole('button', { name: /Yes/ })).toHaveAttribute('aria-pressed', 'true');

  // Typing: bob's typing shows in alice's header and clears when his field empties.
  await expect(pageA.getByTestId('chat-subtitle')).toHaveText('3 members');
  await composer(pageB).pressSequentially('thinking about it');
  await expect(pageA.getByTestId('typing-indicator')).toHaveText('Bob is typing');
  await composer(pageB).fill('');
  await expect(pageA.getByTestId('typing-indicator')).toHaveCount(0);
  await expect(pageA.getByTestId('chat-subtitle')).toHaveText('3 members');
});
