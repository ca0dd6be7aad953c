// Deleting every message of a group from its info panel, against Synapse: the
// run pages through the whole history (thread replies included), keeps the
// program's notices, survives a reload half-way, and posts its notice once.
import type { Page } from '@playwright/test';
import { api } from './fixtures/api';
import { createRoom, openRoom, sendEvent, sendPoll, sendText } from './fixtures/rooms';
import { expectAccessible, keepScreenshot } from './fixtures/screens';
import { signIn } from './fixtures/session';
import type { TestUser } from './fixtures/stack';
import { expect, test } from './fixtures/test';

const enc = encodeURIComponent;

interface RawEvent {
  type: string;
  content: Record<string, unknown>;
  unsigned?: { redacted_because?: unknown };
}

async function roomEvents(hsUrl: string, user: TestUser, roomId: string): Promise<RawEvent[]> {
  const res = await api<{ chunk: RawEvent[] }>(hsUrl, user, 'GET', `/rooms/${enc(roomId)}/messages?dir=b&limit=200`);
  return res.chunk;
}

async function progressCount(page: Page): Promise<number> {
  const text = (await page.getByTestId('delete-all-progress').first().textContent().catch(() => '')) ?? '';
  const match = /(\d+) \/ \d+/.exec(text);
  return match ? Number(match[1]) : 0;
}

test('delete-all leaves only its notice, also when the page reloads half-way through', async ({ pageA, pageB, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const roomId = await createRoom(hs.url, alice, { name: 'Cleanup', join: [bob] });
  const first = await sendText(hs.url, alice, roomId, 'alice 1');
  for (let i = 1; i <= 6; i++) await sendText(hs.url, bob, roomId, `bob ${i}`);
  for (let i = 2; i <= 6; i++) await sendText(hs.url, alice, roomId, `alice ${i}`);
  await sendPoll(hs.url, bob, roomId, 'Keep it?', ['Yes', 'No']);
  await sendEvent(hs.url, bob, roomId, 'm.room.message', {
    msgtype: 'm.text',
    body: 'bob in a thread',
    'm.relates_to': { rel_type: 'm.thread', event_id: first, is_falling_back: true, 'm.in_reply_to': { event_id: first } },
  });
  // An earlier notice of the program's own: no run deletes it.
  await sendEvent(hs.url, alice, roomId, 'm.room.message', {
    msgtype: 'm.notice',
    body: 'Auto-delete disabled',
    'io.veyra.auto_delete_notice': { action: 'disabled', max_age: 0 },
  });
  const chosen = 6 + 6 + 1 + 1;

  await Promise.all([signIn(pageA, hs.url, alice), signIn(pageB, hs.url, bob)]);
  await Promise.all([openRoom(pageA, roomId), openRoom(pageB, roomId)]);
  await expect(pageB.getByTestId('message-bubble').filter({ hasText: 'alice 6' })).toBeVisible();

  await pageA.getByRole('button', { name: 'Chat info' }).click();
  await pageA.getByRole('button', { name: /Delete all messages/ }).click();
  const confirm = pageA.getByRole('alertdialog', { name: 'Delete all messages?' });
  await expect(confirm).toContainText('All messages in this group will be permanently deleted.');
  // The audit reads colours, so the dialog's entrance animation has to be over.
  await confirm.evaluate((el) => Promise.all(el.getAnimations({ subtree: true }).map((a) => a.finished)));
  await keepScreenshot(pageA, 'delete-all-confirm');
  await expectAccessible(pageA, '[role="alertdialog"]');
  await confirm.getByRole('button', { name: 'Delete all' }).click();
  await expect(pageA.getByTestId('delete-all-progress')).toContainText('Deleting messages...');
  await expect(pageA.getByTestId('delete-all-progress')).toContainText(`/ ${chosen}`);

  // Half-way, the page reloads; the run carries on by itself once the messenger is back.
  await expect.poll(() => progressCount(pageA)).toBeGreaterThanOrEqual(3);
  await keepScreenshot(pageA, 'delete-all-progress');
  await pageA.reload();

  const notice = pageB.getByTestId('system-row').filter({ hasText: 'deleted' });
  await expect(notice).toHaveText(new RegExp(`Alice deleted ${chosen} messages`), { timeout: 60_000 });
  await expect(pageB.getByTestId('message-bubble')).toHaveCount(0);
  await expect(pageB.getByTestId('system-row').filter({ hasText: 'Alice disabled auto-delete' })).toBeVisible();

  // On the server: every message is redacted but the two notices; the run's own notice exactly once.
  const events = await roomEvents(hs.url, alice, roomId);
  const standing = events.filter((ev) => (ev.type === 'm.room.message' || ev.type.includes('poll.start')) && !ev.unsigned?.redacted_because && Object.keys(ev.content).length > 0);
  expect(standing.map((ev) => ev.content.body)).toEqual([`Alice deleted all messages (${chosen} messages)`, 'Auto-delete disabled']);
  expect(standing[0].content['io.veyra.delete_all_notice']).toEqual({ deleted_count: chosen, deleted_by: alice.userId });
});
