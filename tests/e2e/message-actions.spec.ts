// The message menu and the room-wide message tools between two users on
// Synapse: pins, forwarding with its marker, deleting (and who may), the
// reaction viewer, "Copy Text", polls from the form, and jumping to a date.
import type { Page } from '@playwright/test';
import { api, hsRequest } from './fixtures/api';
import { createRoom, openRoom, sendEvent, sendMany, sendText } from './fixtures/rooms';
import { expectAccessible, keepScreenshot } from './fixtures/screens';
import { signIn } from './fixtures/session';
import type { TestUser } from './fixtures/stack';
import { expect, test } from './fixtures/test';

const enc = encodeURIComponent;
// A bubble showing the text itself, not one that only quotes it.
const bubble = (page: Page, text: string) =>
  page.getByTestId('message-bubble').filter({ hasText: text }).filter({ hasNot: page.locator('.vy-quote', { hasText: text }) });
const row = (page: Page, text: string) => page.locator('.vy-msg').filter({ has: bubble(page, text) });
const menuItem = (page: Page, name: string) => page.getByRole('menu').getByRole('menuitem', { name, exact: true });

async function openMenu(page: Page, text: string) {
  await bubble(page, text).click({ button: 'right' });
  await expect(page.getByRole('menu')).toBeVisible();
}

async function pinnedIds(hsUrl: string, user: TestUser, roomId: string): Promise<string[]> {
  const state = await api<{ pinned?: string[] }>(hsUrl, user, 'GET', `/rooms/${enc(roomId)}/state/m.room.pinned_events/`).catch(() => ({ pinned: [] }));
  return state.pinned ?? [];
}

interface RawEvent {
  event_id: string;
  type: string;
  sender: string;
  content: Record<string, unknown>;
}

async function latestMessages(hsUrl: string, user: TestUser, roomId: string, limit = 50): Promise<RawEvent[]> {
  const res = await api<{ chunk: RawEvent[] }>(hsUrl, user, 'GET', `/rooms/${enc(roomId)}/messages?dir=b&limit=${limit}`);
  return res.chunk;
}

test('pins, forwarding with its marker, deleting and who may, the reaction viewer, and "Copy Text" of what the bubble shows', async ({ pageA, pageB, ctxA, makeUser, hs, baseURL }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const roomId = await createRoom(hs.url, alice, { name: 'Actions', join: [bob] });
  const otherId = await createRoom(hs.url, alice, { name: 'Elsewhere', join: [bob] });
  const pinMe = await sendText(hs.url, bob, roomId, 'First to pin');
  const pinMeToo = await sendText(hs.url, bob, roomId, 'Second to pin');
  const note = await sendText(hs.url, alice, roomId, 'Alice has a note');
  // A reply with its quoted fallback, later edited by its sender.
  const answer = await sendEvent(hs.url, bob, roomId, 'm.room.message', {
    msgtype: 'm.text',
    body: '> <@alice> Alice has a note\n\nFirst answer',
    'm.relates_to': { 'm.in_reply_to': { event_id: note } },
  });
  await sendEvent(hs.url, bob, roomId, 'm.room.message', {
    msgtype: 'm.text',
    body: '* Edited answer',
    'm.new_content': { msgtype: 'm.text', body: 'Edited answer' },
    'm.relates_to': { rel_type: 'm.replace', event_id: answer },
  });
  await sendText(hs.url, bob, roomId, 'Look: <b>bold</b> & more');
  await sendText(hs.url, alice, roomId, 'Delete me');

  await ctxA.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: new URL(baseURL!).origin });
  await Promise.all([signIn(pageA, hs.url, alice), signIn(pageB, hs.url, bob)]);
  await Promise.all([openRoom(pageA, roomId), openRoom(pageB, roomId)]);

  // Alice pins two messages one right after the other: both stay pinned.
  await openMenu(pageA, 'Second to pin');
  await keepScreenshot(pageA, 'message-menu');
  await expectAccessible(pageA, '[role="menu"]');
  const box = await pageA.getByRole('menu').boundingBox();
  const viewport = pageA.viewportSize()!;
  expect(box!.width).toBe(220);
  expect(box!.x + box!.width).toBeLessThanOrEqual(viewport.width - 8);
  expect(box!.y + box!.height).toBeLessThanOrEqual(viewport.height - 8);
  await menuItem(pageA, 'Pin').click();
  await openMenu(pageA, 'First to pin');
  await menuItem(pageA, 'Pin').click();
  await expect.poll(() => pinnedIds(hs.url, alice, roomId)).toEqual([pinMeToo, pinMe]);
  const pinsB = pageB.getByTestId('pinned-messages');
  await expect(pinsB).toContainText('2 pinned messages');
  await pinsB.getByRole('button', { name: 'Show pinned messages' }).click();
  await expect(pinsB.getByTestId('pinned-message')).toHaveText([/First to pin/, /Second to pin/]);
  await keepScreenshot(pageB, 'pinned-messages');
  await expectAccessible(pageB, '[data-testid="pinned-messages"]');
  // Bob may not change pins (power level 0): no "Unpin" in the list.
  await expect(pinsB.getByRole('button', { name: 'Unpin' })).toHaveCount(0);

  // Alice unpins one from the menu.
  await openMenu(pageA, 'Second to pin');
  await menuItem(pageA, 'Unpin').click();
  await expect.poll(() => pinnedIds(hs.url, alice, roomId)).toEqual([pinMe]);
  await expect(pinsB).toContainText('1 pinned message');

  // Bob at power level 0: no Delete (and no Pin) on alice's message, Delete on his own.
  await openMenu(pageB, 'Alice has a note');
  await expect(menuItem(pageB, 'Reply')).toBeVisible();
  await expect(menuItem(pageB, 'Delete')).toHaveCount(0);
  await expect(menuItem(pageB, 'Pin')).toHaveCount(0);
  await pageB.keyboard.press('Escape');
  await expect(pageB.getByRole('menu')).toHaveCount(0);
  await openMenu(pageB, 'Second to pin');
  await expect(menuItem(pageB, 'Delete')).toBeVisible();
  await pageB.keyboard.press('Escape');

  // Alice deletes her own message: gone for both.
  await openMenu(pageA, 'Delete me');
  await menuItem(pageA, 'Delete').click();
  await expect(bubble(pageA, 'Delete me')).toHaveCount(0);
  await expect(bubble(pageB, 'Delete me')).toHaveCount(0);

  // "Copy Text" copies what the bubble shows: the edited text, without the reply's quote.
  await expect(bubble(pageA, 'Edited answer')).toBeVisible();
  await openMenu(pageA, 'Edited answer');
  await menuItem(pageA, 'Copy Text').click();
  await expect.poll(() => pageA.evaluate(() => navigator.clipboard.readText())).toBe('Edited answer');

  // Reactions from both; a double click on the chip lists who reacted.
  await openMenu(pageA, 'Alice has a note');
  await pageA.getByRole('menuitem', { name: 'Agree', exact: true }).click();
  await openMenu(pageB, 'Alice has a note');
  await pageB.getByRole('menuitem', { name: 'Agree', exact: true }).click();
  const chip = row(pageA, 'Alice has a note').locator('.vy-reaction');
  await expect(chip).toHaveText('2');
  // The double click's first click takes alice's own reaction back, as any click on a chip does.
  await chip.dblclick();
  const viewer = pageA.getByRole('dialog', { name: 'Reactions' });
  await expect(viewer.getByRole('tab', { selected: true })).toHaveText('👍1');
  await expect(viewer.getByRole('tabpanel')).toContainText('Bob');
  await expect(viewer.getByRole('tabpanel')).toContainText(bob.userId);
  await expect(viewer.getByRole('tabpanel')).not.toContainText('Alice');
  await keepScreenshot(pageA, 'reaction-viewer');
  await expectAccessible(pageA, '[role="dialog"]');
  await pageA.keyboard.press('Escape');
  await expect(viewer).toHaveCount(0);

  // Forward bob's message into the other room: a quote with the marker, markup as characters.
  await openMenu(pageA, 'Look: <b>bold</b> & more');
  await menuItem(pageA, 'Forward').click();
  const dialog = pageA.getByRole('dialog', { name: 'Forward Message' });
  await dialog.getByRole('textbox', { name: 'Search chats...' }).fill('nothing like it');
  await expect(dialog).toContainText('No chats found');
  await dialog.getByRole('textbox', { name: 'Search chats...' }).fill('else');
  await expect(dialog.getByRole('button')).toContainText(['Elsewhere']);
  await keepScreenshot(pageA, 'forward-dialog');
  await expectAccessible(pageA, '[role="dialog"]');
  await dialog.getByRole('button', { name: /Elsewhere/ }).click();
  await expect(dialog).toHaveCount(0);

  await expect
    .poll(async () => (await latestMessages(hs.url, bob, otherId)).find((ev) => ev.type === 'm.room.message')?.content['veyra.forwarded'])
    .toEqual({ from_room: roomId, event_id: expect.stringMatching(/^\$/), sender_id: bob.userId, sender_name: 'Bob' });
  await openRoom(pageB, otherId);
  const forwarded = bubble(pageB, 'Forwarded from Bob');
  await expect(forwarded).toContainText('Look: <b>bold</b> & more');
  await expect(forwarded.locator('b')).toHaveCount(0);
});

test('a poll made in the form reaches 100% for one answer, and jumping to "The beginning" lands on the room\'s first event', async ({ pageA, pageB, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const roomId = await createRoom(hs.url, alice, { name: 'Long history', join: [bob] });
  // More than the first pages hold: the jump has to page back.
  await sendMany(hs.url, alice, roomId, 140, 'filler');
  const { body: first } = await hsRequest<{ event_id: string }>(hs.url, alice, 'GET', `/_matrix/client/v1/rooms/${enc(roomId)}/timestamp_to_event?ts=0&dir=f`);

  await Promise.all([signIn(pageA, hs.url, alice), signIn(pageB, hs.url, bob)]);
  await Promise.all([openRoom(pageA, roomId), openRoom(pageB, roomId)]);

  // Alice makes a poll with a blank third option.
  await pageA.getByRole('button', { name: 'Create poll' }).click();
  const form = pageA.getByTestId('poll-form');
  const create = form.getByRole('button', { name: 'Create Poll' });
  await expect(create).toBeDisabled();
  await form.getByRole('textbox', { name: 'Question' }).fill('Coffee or tea?');
  await form.getByRole('textbox', { name: 'Option 1' }).fill('Coffee');
  await form.getByRole('textbox', { name: 'Option 2' }).fill('Tea');
  await form.getByRole('button', { name: 'Add option' }).click();
  await expect(form.getByRole('textbox', { name: 'Option 3' })).toBeFocused();
  await keepScreenshot(pageA, 'poll-form');
  await expectAccessible(pageA, '[data-testid="poll-form"]');
  await create.click();
  await expect(form).toHaveCount(0);

  // Bob votes; both see one answer at 100%.
  const pollB = pageB.locator('.vy-poll').filter({ hasText: 'Coffee or tea?' });
  await expect(pollB.getByRole('button')).toHaveCount(2);
  await pollB.getByRole('button', { name: 'Tea' }).click();
  const pollA = pageA.locator('.vy-poll').filter({ hasText: 'Coffee or tea?' });
  await expect(pollA.getByRole('button', { name: /Tea/ })).toContainText('1 (100%)');
  await expect(pollA.getByRole('button', { name: /Coffee/ })).toContainText('0 (0%)');
  await expect(pollA).toContainText('1 vote');
  const start = (await latestMessages(hs.url, alice, roomId, 10)).find((ev) => ev.type === 'org.matrix.msc3381.poll.start');
  expect(start?.content['org.matrix.msc1767.text']).toBe('Poll: Coffee or tea?\n1. Coffee\n2. Tea');

  // Jump to the beginning: the room's first event comes into view, highlighted.
  await pageA.getByRole('button', { name: 'Jump to Date' }).click();
  const jump = pageA.getByTestId('jump-to-date-form');
  await expect(jump).toBeVisible();
  await keepScreenshot(pageA, 'jump-to-date');
  await expectAccessible(pageA, '[data-testid="jump-to-date-form"]');
  await jump.getByRole('button', { name: 'The beginning' }).click();
  await expect(jump).toHaveCount(0);
  const firstRow = pageA.locator(`[id="event-${first.event_id}"]`);
  await expect(firstRow).toContainText('created this group');
  await expect(firstRow).toBeInViewport();

  // Escape closes the form and goes no further.
  await pageA.getByRole('button', { name: 'Jump to Date' }).click();
  await expect(jump).toBeVisible();
  await pageA.keyboard.press('Escape');
  await expect(jump).toHaveCount(0);
});
