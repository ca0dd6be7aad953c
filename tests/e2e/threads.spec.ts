// Threads between two users on Synapse: a reply in a thread stays out of the
// main timeline and shows as the root's summary; the thread list filters by
// participation and unread state, and reading a thread clears its unread mark.
import type { Page } from '@playwright/test';
import { createRoom, openRoom, sendEvent, sendText } from './fixtures/rooms';
import { expectAccessible, keepScreenshot } from './fixtures/screens';
import { signIn } from './fixtures/session';
import { expect, test } from './fixtures/test';

const bubble = (page: Page, text: string) => page.getByTestId('message-bubble').filter({ hasText: text });
const row = (page: Page, text: string) => page.locator('.vy-msg').filter({ has: bubble(page, text) });
const threadsView = (page: Page) => page.getByTestId('threads-view');
const threadItems = (page: Page) => threadsView(page).getByTestId('thread-item');

async function chooseFilter(page: Page, name: string) {
  await threadsView(page).getByText(name, { exact: true }).click();
}

test('a thread reply stays out of the main timeline, the root says "1 reply", and the thread list filters by participation and unread', async ({ pageA, pageB, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const roomId = await createRoom(hs.url, alice, { name: 'Threads', join: [bob] });
  const bobsRoot = await sendText(hs.url, bob, roomId, 'Bob starts his own topic');
  await sendEvent(hs.url, bob, roomId, 'm.room.message', {
    msgtype: 'm.text',
    body: 'Bob answers himself',
    'm.relates_to': { rel_type: 'm.thread', event_id: bobsRoot, is_falling_back: true, 'm.in_reply_to': { event_id: bobsRoot } },
  });
  await sendText(hs.url, alice, roomId, 'Lunch at noon?');

  await Promise.all([signIn(pageA, hs.url, alice), signIn(pageB, hs.url, bob)]);
  await Promise.all([openRoom(pageA, roomId), openRoom(pageB, roomId)]);

  // Bob answers alice's message in a thread, from the message menu.
  await bubble(pageB, 'Lunch at noon?').click({ button: 'right' });
  await pageB.getByRole('menuitem', { name: 'Reply in thread' }).click();
  await expect(threadsView(pageB).getByTestId('thread-root')).toContainText('Thread start — Alice');
  await expect(threadsView(pageB).getByTestId('thread-root')).toContainText('Lunch at noon?');
  const field = pageB.getByRole('textbox', { name: 'Reply in thread...' });
  await field.fill('Noon works for me');
  await field.press('Enter');
  await expect(field).toHaveValue('');
  // The local echo shows at once and stays once the server confirms it: one row, never two.
  await expect(threadsView(pageB).getByTestId('thread-reply').filter({ hasText: 'Noon works for me' })).toHaveCount(1);
  await expect(pageB.getByTestId('timeline')).toHaveCount(0);

  // Alice: the reply is not a row of her timeline; the root's summary counts it.
  const summary = row(pageA, 'Lunch at noon?').getByTestId('thread-summary');
  await expect(summary).toContainText('1 reply');
  await expect(summary).toContainText('Bob: Noon works for me');
  await expect(bubble(pageA, 'Noon works for me')).toHaveCount(0);
  await expect(bubble(pageA, 'Bob answers himself')).toHaveCount(0);
  await expect(row(pageA, 'Bob starts his own topic').getByTestId('thread-summary')).toContainText('1 reply');

  // The thread list: both threads; "My Threads" only the one under her message; both unread.
  await pageA.getByRole('button', { name: 'Threads', exact: true }).click();
  await expect(threadItems(pageA)).toHaveCount(2);
  await expect(threadsView(pageA).getByRole('heading', { name: 'Threads' })).toBeVisible();
  await keepScreenshot(pageA, 'threads-list');
  await expectAccessible(pageA, '[data-testid="threads-view"]');
  await chooseFilter(pageA, 'My Threads');
  await expect(threadItems(pageA)).toHaveCount(1);
  await expect(threadItems(pageA)).toContainText('Lunch at noon?');
  await expect(threadItems(pageA)).toContainText('1 reply');
  await expect(threadItems(pageA)).toContainText('2 participants');
  await chooseFilter(pageA, 'Unread');
  await expect(threadItems(pageA)).toHaveCount(2);
  await expect(threadItems(pageA).first()).toContainText('New');

  // Reading the thread under her message marks it read; the other stays unread.
  await threadItems(pageA).filter({ hasText: 'Lunch at noon?' }).click();
  await expect(threadsView(pageA).getByRole('heading', { name: 'Thread', exact: true })).toBeVisible();
  await expect(threadsView(pageA).getByTestId('thread-reply')).toContainText('Noon works for me');
  await keepScreenshot(pageA, 'thread-view');
  await expectAccessible(pageA, '[data-testid="threads-view"]');
  await threadsView(pageA).getByRole('button', { name: 'Back to threads' }).click();
  await chooseFilter(pageA, 'Unread');
  await expect(threadItems(pageA)).toHaveCount(1);
  await expect(threadItems(pageA)).toContainText('Bob starts his own topic');

  // Alice answers in the thread; bob, reading it, sees the reply arrive.
  await threadsView(pageB).getByRole('button', { name: 'Back to threads' }).click();
  await threadItems(pageB).filter({ hasText: 'Lunch at noon?' }).click();
  await threadItems(pageA).filter({ hasText: 'Bob starts his own topic' }).click();
  await threadsView(pageA).getByRole('button', { name: 'Back to threads' }).click();
  await chooseFilter(pageA, 'All Threads');
  await threadItems(pageA).filter({ hasText: 'Lunch at noon?' }).click();
  const aliceField = pageA.getByRole('textbox', { name: 'Reply in thread...' });
  await aliceField.fill('See you there');
  await pageA.getByRole('button', { name: 'Send thread reply' }).click();
  await expect(threadsView(pageB).getByTestId('thread-reply').filter({ hasText: 'See you there' })).toBeVisible();

  // Closing the view brings the timeline back, with the count updated.
  await threadsView(pageA).getByRole('button', { name: 'Back to threads' }).click();
  await threadsView(pageA).getByRole('button', { name: 'Close threads' }).click();
  await expect(row(pageA, 'Lunch at noon?').getByTestId('thread-summary')).toContainText('2 replies');
  await expect(bubble(pageA, 'See you there')).toHaveCount(0);
});
