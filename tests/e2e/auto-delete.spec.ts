// Auto-delete on Synapse: the room state a choice writes, the notice the
// other member sees, the panel of a member without the power to change it,
// and a run that deletes only messages older than the cut-off (they are
// back-dated through the harness's application service) and keeps the
// program's notices.
import { api } from './fixtures/api';
import { sendBackdatedMessage, sendBackdatedText } from './fixtures/backdate';
import { createRoom, openRoom, sendText } from './fixtures/rooms';
import { expectAccessible, keepScreenshot } from './fixtures/screens';
import { signIn } from './fixtures/session';
import { expect, test } from './fixtures/test';

const enc = encodeURIComponent;
const HOUR = 3600 * 1000;

interface RoomEvent {
  event_id: string;
  type: string;
  content: Record<string, unknown>;
}

test('"7 days" writes the setting and a notice; a member without power is told so; a run deletes only the older messages and keeps the notices', async ({ pageA, pageB, makeUser, hs }) => {
  test.setTimeout(150_000);
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const roomId = await createRoom(hs.url, alice, { name: 'Cleanup Crew', join: [bob] });
  const now = Date.now();
  const oldNotice = await sendBackdatedMessage(
    hs.url,
    alice.userId,
    roomId,
    { msgtype: 'm.notice', body: 'Auto-delete enabled: messages older than 1 hour will be deleted', 'io.veyra.auto_delete_notice': { action: 'enabled', max_age: 3600 } },
    now - 3 * HOUR,
  );
  const oldOne = await sendBackdatedText(hs.url, bob.userId, roomId, 'an old message', now - 2 * HOUR);
  const oldTwo = await sendBackdatedText(hs.url, alice.userId, roomId, 'another old message', now - 90 * 60 * 1000);
  const fresh = await sendText(hs.url, bob, roomId, 'a fresh message');

  await signIn(pageA, hs.url, alice);
  await signIn(pageB, hs.url, bob);
  await openRoom(pageA, roomId);
  await pageA.getByTestId('chat-area').getByRole('button', { name: 'Auto-delete' }).click();
  const panel = pageA.getByRole('region', { name: 'Auto-delete Messages' });
  await expect(panel.getByText('Select interval')).toBeVisible();
  await panel.getByRole('radio', { name: '7 days' }).click();
  await expect(panel.getByText('Auto-delete is enabled')).toBeVisible();
  await expect(panel.getByText(`Enabled by ${alice.userId}`)).toBeVisible();
  const setting = await api<Record<string, unknown>>(hs.url, alice, 'GET', `/rooms/${enc(roomId)}/state/io.veyra.room.auto_delete/`);
  expect(setting).toMatchObject({ enabled: true, max_age: 604800, enabled_by: alice.userId });
  expect(typeof setting.enabled_at).toBe('number');
  await keepScreenshot(pageA, 'auto-delete-panel');
  await expectAccessible(pageA, '.vy-inline-panel');

  // Bob sees the notice as a line of the timeline, and cannot change anything.
  await openRoom(pageB, roomId);
  // The back-dated notice and the new one.
  await expect(pageB.getByTestId('timeline').getByText('Alice enabled auto-delete')).toHaveCount(2);
  await pageB.getByTestId('chat-area').getByRole('button', { name: 'Auto-delete' }).click();
  const bobPanel = pageB.getByRole('region', { name: 'Auto-delete Messages' });
  await expect(bobPanel.getByText('You do not have permission to manage auto-delete settings')).toBeVisible();
  await expect(bobPanel.getByText('Only administrators and moderators can enable this')).toBeVisible();
  await expect(bobPanel.getByRole('radio')).toHaveCount(0);
  await keepScreenshot(pageB, 'auto-delete-no-permission');
  await expectAccessible(pageB, '.vy-inline-panel');

  // One hour: the run takes the two back-dated messages and nothing else.
  await panel.getByRole('radio', { name: '1 hour' }).click();
  await expect.poll(async () => (await api<Record<string, unknown>>(hs.url, alice, 'GET', `/rooms/${enc(roomId)}/state/io.veyra.room.auto_delete/`)).max_age).toBe(3600);
  await panel.getByRole('button', { name: /Run deletion now/ }).click();
  await expect(panel.getByText('2 messages deleted')).toBeVisible({ timeout: 60_000 });

  const { chunk } = await api<{ chunk: RoomEvent[] }>(hs.url, alice, 'GET', `/rooms/${enc(roomId)}/messages?dir=b&limit=100`);
  const byId = new Map(chunk.map((e) => [e.event_id, e]));
  expect(byId.get(oldOne)?.content).toEqual({});
  expect(byId.get(oldTwo)?.content).toEqual({});
  expect(byId.get(fresh)?.content).toMatchObject({ body: 'a fresh message' });
  expect(byId.get(oldNotice)?.content).toMatchObject({ 'io.veyra.auto_delete_notice': { action: 'enabled' } });
  const notices = chunk.filter((e) => e.type === 'm.room.message' && e.content['io.veyra.auto_delete_notice'] !== undefined);
  expect(notices.map((e) => e.content.body)).toEqual([
    'Auto-delete enabled: messages older than 1 hour will be deleted',
    'Auto-delete enabled: messages older than 7 days will be deleted',
    'Auto-delete enabled: messages older than 1 hour will be deleted',
  ]);
  await bobPanel.getByRole('button', { name: 'Close' }).click();
  await expect(pageB.getByTestId('timeline').getByText('a fresh message')).toBeVisible();
  await expect(pageB.getByTestId('timeline').getByText('an old message')).toHaveCount(0);
});
