// Sliding sync against the run's Synapse, which serves it natively: the
// switch in "Data and Storage", the start on it after a reload (every room
// known, an encrypted conversation both ways, a room left, an invite
// accepted), and a server that refuses the
// sliding request (injected by the recording proxy): the classic sync takes
// over without a failure on screen.
import type { Page, Request } from '@playwright/test';
import { startRecordingProxy, type RecordingProxy } from '../../tools/recording-proxy/recordingProxy.mjs';
import { api } from './fixtures/api';
import { sendFromComposer } from './fixtures/encryption';
import { createDirectChat, createRoom, openRoom, sendText } from './fixtures/rooms';
import { expectAccessible, keepScreenshot } from './fixtures/screens';
import { openMessenger, signIn, storeSession, loginViaApi, waitForMessenger } from './fixtures/session';
import { expect, test } from './fixtures/test';

const SLIDING_PATH = '/_matrix/client/unstable/org.matrix.simplified_msc3575/sync';
const CLASSIC_PATH = /\/_matrix\/client\/v3\/sync(\?|$)/;
const SETTING_KEY = 'veyra_sliding_sync';

const message = (page: Page, text: string) => page.locator('.vy-msg').filter({ has: page.getByTestId('message-bubble').getByText(text, { exact: true }) });

/** Records the page's sync requests from now on. */
function syncRequests(page: Page): { sliding: string[]; classic: string[] } {
  const seen = { sliding: [] as string[], classic: [] as string[] };
  page.on('request', (request: Request) => {
    if (request.method() === 'OPTIONS') return;
    const path = new URL(request.url()).pathname + new URL(request.url()).search;
    if (path.startsWith(SLIDING_PATH)) seen.sliding.push(path);
    else if (CLASSIC_PATH.test(path)) seen.classic.push(path);
  });
  return seen;
}

async function openDataAndStorage(page: Page): Promise<void> {
  await page.getByRole('navigation', { name: 'Sections' }).getByRole('button', { name: 'Settings' }).click();
  await page.getByRole('navigation', { name: 'Settings' }).getByRole('button', { name: 'Data and Storage' }).click();
}

test('alice turns sliding sync on, reloads, sees every room, and reads and answers bob in an encrypted chat', async ({ pageA, pageB, makeUser, hs }) => {
  test.setTimeout(240_000);
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  // More groups than the first page holds: the rest come as the range grows.
  const GROUPS = 24;
  const groups: string[] = [];
  for (let i = 1; i <= GROUPS; i++) groups.push(await createRoom(hs.url, alice, { name: `Sliding group ${i}` }));
  const dm = await createDirectChat(hs.url, bob, alice, { encrypted: true });

  await signIn(pageA, hs.url, alice);
  await signIn(pageB, hs.url, bob);

  await openDataAndStorage(pageA);
  const toggle = pageA.getByRole('switch', { name: 'Sliding sync' });
  await expect(toggle).toHaveAttribute('aria-checked', 'false');
  await expect(pageA.getByText('Takes effect the next time Veyra starts.', { exact: false })).toBeVisible();
  await toggle.click();
  await expect(toggle).toHaveAttribute('aria-checked', 'true');
  await expect(pageA.getByText('Reload Veyra to apply this change.')).toBeVisible();
  await keepScreenshot(pageA, 'settings-sliding-sync');
  await expectAccessible(pageA, '.vy-im');
  expect(await pageA.evaluate((key) => localStorage.getItem(key), SETTING_KEY)).toContain('"enabled":true');

  const requests = syncRequests(pageA);
  await pageA.getByRole('button', { name: 'Reload now' }).click();
  await waitForMessenger(pageA);
  expect(requests.sliding.length).toBeGreaterThan(0);
  expect(requests.classic).toEqual([]);
  // The first request went out as the page booted and served the start: no second one without a position.
  expect(requests.sliding.filter((path) => !path.includes('pos='))).toHaveLength(1);

  // Every room becomes known, not only the first screen's.
  await pageA.waitForFunction((count) => (window.__veyraClient?.getRooms().length ?? 0) >= count, GROUPS + 1, { timeout: 60_000 });
  await pageA.getByRole('navigation', { name: 'Sections' }).getByRole('button', { name: 'Groups', exact: true }).click();
  await expect(pageA.getByText('Sliding group 24', { exact: true }).first()).toBeVisible();

  // The setting survives the reload and the switch shows no pending change.
  await openDataAndStorage(pageA);
  await expect(pageA.getByRole('switch', { name: 'Sliding sync' })).toHaveAttribute('aria-checked', 'true');
  await expect(pageA.getByText('Reload Veyra to apply this change.')).toHaveCount(0);

  await openRoom(pageB, dm);
  await sendFromComposer(pageB, 'Hello over sliding sync');
  await pageA.getByRole('navigation', { name: 'Sections' }).getByRole('button', { name: /^Chats/ }).click();
  await openRoom(pageA, dm);
  await expect(message(pageA, 'Hello over sliding sync')).toBeVisible({ timeout: 60_000 });
  await sendFromComposer(pageA, 'Read you, Bob');
  await expect(message(pageB, 'Read you, Bob')).toBeVisible({ timeout: 60_000 });
  // What alice sent went out encrypted.
  const sent = await pageA.evaluate(
    ({ roomId, text }) =>
      window.__veyraClient
        ?.getRoom(roomId)
        ?.getLiveTimeline()
        .getEvents()
        .filter((event) => event.getContent().body === text)
        .map((event) => event.getWireType()),
    { roomId: dm, text: 'Read you, Bob' },
  );
  expect(sent).toEqual(['m.room.encrypted']);

  // A room left elsewhere leaves the list (the sliding answer carries the leave).
  await api(hs.url, alice, 'POST', `/rooms/${encodeURIComponent(groups[GROUPS - 1])}/leave`, {});
  await pageA.getByRole('navigation', { name: 'Sections' }).getByRole('button', { name: 'Groups', exact: true }).click();
  await expect(pageA.getByText('Sliding group 23', { exact: true }).first()).toBeVisible();
  await expect(pageA.getByText('Sliding group 24', { exact: true })).toHaveCount(0);

  // Invites come in their own list; accepting one opens the group.
  await createRoom(hs.url, bob, { name: 'Invite over sliding', invite: [alice.userId] });
  const inviteRow = pageA.getByRole('group', { name: 'Invitation: Invite over sliding' });
  await inviteRow.getByRole('button', { name: 'Accept' }).click();
  await expect(pageA.getByTestId('chat-area')).toContainText('Invite over sliding');
  expect(requests.classic).toEqual([]);
});

test('a server that refuses the sliding request gets the classic sync, without a failure on screen, and is remembered', async ({ page, makeUser, hs }) => {
  test.setTimeout(120_000);
  const alice = await makeUser('alice');
  const roomId = await createRoom(hs.url, alice, { name: 'Classic after all' });
  await sendText(hs.url, alice, roomId, 'still here');
  let proxy: RecordingProxy | null = null;
  try {
    proxy = await startRecordingProxy({ target: hs.url });
    proxy.setFault({ mode: 'status', status: 404, match: /simplified_msc3575\/sync$/ });
    const session = await loginViaApi(proxy.url, alice);
    await storeSession(page, session);
    await page.evaluate((key) => localStorage.setItem(key, JSON.stringify({ enabled: true, refusedBy: null })), SETTING_KEY);
    const requests = syncRequests(page);
    await openMessenger(page);
    await page.getByRole('navigation', { name: 'Sections' }).getByRole('button', { name: 'Groups', exact: true }).click();
    await expect(page.getByText('Classic after all', { exact: true }).first()).toBeVisible();
    await expect(page.getByTestId('client-start-failure')).toHaveCount(0);
    await expect(page.getByTestId('connection-notice')).toHaveCount(0);
    expect(requests.sliding).toHaveLength(1);
    expect(requests.classic.length).toBeGreaterThan(0);
    const stored = await page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? '{}'), SETTING_KEY);
    expect(stored).toEqual({ enabled: true, refusedBy: session.baseUrl });

    // The next start goes the classic way at once.
    const after = syncRequests(page);
    await page.reload();
    await waitForMessenger(page);
    await expect(page.getByText('Classic after all', { exact: true }).first()).toBeVisible();
    expect(after.sliding).toEqual([]);
  } finally {
    await proxy?.close();
  }
});
