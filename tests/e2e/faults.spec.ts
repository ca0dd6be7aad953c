// The client against a homeserver that fails: stopped and restarted while the
// user writes, answering 429 to every sync, answering 500 to everything, and
// slow (300 ms each way). Faults other than a real stop are injected by the
// recording proxy in front of the run's homeserver.
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { startHomeserver, type StartedHomeserver } from '../../tools/homeserver/homeserver.mjs';
import { startRecordingProxy, type RecordingProxy } from '../../tools/recording-proxy/recordingProxy.mjs';
import { test, expect } from './fixtures/test';
import { api } from './fixtures/api';
import { createRoom, openRoom, sendText } from './fixtures/rooms';
import { createUser, E2E_CACHE, uniqueName, type TestUser } from './fixtures/stack';
import { signIn } from './fixtures/session';

const composer = (page: Page) => page.getByRole('textbox', { name: 'Type a message...' });
const notice = (page: Page) => page.getByTestId('connection-notice');
const message = (page: Page, text: string) => page.locator('.vy-msg').filter({ has: page.getByTestId('message-bubble').getByText(text, { exact: true }) });
const INITIAL_SYNC_BLOCK = 'Wait for the initial sync to finish before sending messages.';

/** The bodies of the room's text messages from `sender`, oldest first, as the server has them. */
async function bodiesOnServer(hsUrl: string, reader: TestUser, roomId: string, sender: string): Promise<string[]> {
  const { chunk } = await api<{ chunk: Array<{ type: string; sender: string; content: { body?: string } }> }>(
    hsUrl,
    reader,
    'GET',
    `/rooms/${encodeURIComponent(roomId)}/messages?dir=b&limit=100`,
  );
  return chunk
    .filter((e) => e.type === 'm.room.message' && e.sender === sender)
    .map((e) => e.content.body ?? '')
    .reverse();
}

/** The cached sync state as the sync store wrote it to the page's database, as text. */
const storedSyncText = () =>
  new Promise<string>((resolve) => {
    const open = indexedDB.open('matrix-js-sdk:web-sync-store');
    open.onerror = () => resolve('');
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('sync')) {
        db.close();
        resolve('');
        return;
      }
      const read = db.transaction('sync').objectStore('sync').getAll();
      read.onsuccess = () => {
        db.close();
        resolve(JSON.stringify(read.result));
      };
      read.onerror = () => resolve('');
    };
  });

async function send(page: Page, text: string): Promise<void> {
  await composer(page).fill(text);
  await composer(page).press('Enter');
  await expect(composer(page)).toHaveValue('');
}

test.describe('homeserver stopped while writing', () => {
  test('offline notice, messages pending then sent once each in order, no initial-sync refusal, drafts kept across a reload', async ({ browser, webUrl }) => {
    test.setTimeout(180_000);
    const dataDir = join(E2E_CACHE, `stopped-${uniqueName()}`);
    let hs: StartedHomeserver = await startHomeserver({ port: 0, dataDir, fresh: true });
    const context = await browser.newContext({ baseURL: webUrl });
    try {
      const alice = await createUser(hs, 'alice');
      const bob = await createUser(hs, 'bob');
      const roomId = await createRoom(hs.url, bob, { name: 'Outage', join: [alice] });
      const page = await context.newPage();
      await signIn(page, hs.url, alice);
      await openRoom(page, roomId);

      await hs.stop();
      const stoppedAt = Date.now();
      await expect(notice(page)).toHaveAttribute('data-state', 'offline', { timeout: 30_000 });
      await expect(page.getByText(INITIAL_SYNC_BLOCK)).toHaveCount(0);

      const written = ['first while offline', 'second while offline', 'third while offline'];
      for (const text of written) await send(page, text);
      // All in the timeline, in order; the mark (on the newest own message) says they are on their way.
      await expect(page.locator('.vy-msg--own [data-testid="message-bubble"]')).toContainText(written);
      await expect(message(page, written[2]).getByTestId('delivery-mark')).toHaveAttribute('data-state', 'sending');
      await expect(page.getByText(INITIAL_SYNC_BLOCK)).toHaveCount(0);

      // Back after half a minute, on the same address.
      await page.waitForTimeout(Math.max(0, 30_000 - (Date.now() - stoppedAt)));
      hs = await startHomeserver({ port: hs.port, dataDir });
      await expect(notice(page)).toHaveCount(0, { timeout: 60_000 });
      await expect(message(page, written[2]).getByTestId('delivery-mark')).not.toHaveAttribute('data-state', /sending|failed/, { timeout: 60_000 });
      await expect(page.getByTestId('retry-send')).toHaveCount(0);
      await expect.poll(() => bodiesOnServer(hs.url, bob, roomId, alice.userId), { timeout: 30_000 }).toEqual(written);

      // A half-written message survives a reload.
      await composer(page).fill('not sent yet');
      await expect.poll(() => page.evaluate(() => localStorage.getItem('veyra_composer_drafts') ?? '')).toContain('not sent yet');
      await page.reload();
      await openRoom(page, roomId);
      await expect(composer(page)).toHaveValue('not sent yet');
      expect(await bodiesOnServer(hs.url, bob, roomId, alice.userId)).toEqual(written);
    } finally {
      await context.close();
      await hs.stop();
    }
  });
});

test.describe('faults injected by the proxy', () => {
  let proxy: RecordingProxy;
  test.beforeEach(async ({ hs }) => {
    proxy = await startRecordingProxy({ target: hs.url });
  });
  test.afterEach(async () => {
    await proxy.close();
  });

  async function setUp(page: Page, hsUrl: string, makeUser: (prefix?: string) => Promise<TestUser>) {
    const alice = await makeUser('alice');
    const bob = await makeUser('bob');
    const roomId = await createRoom(hsUrl, bob, { name: 'Faults', join: [alice] });
    await signIn(page, proxy.url, alice);
    await openRoom(page, roomId);
    return { alice, bob, roomId };
  }

  test('a 429 storm on sync: nothing goes out while a window is open, and the client recovers by itself', async ({ page, hs, makeUser }) => {
    test.setTimeout(120_000);
    const { bob, roomId } = await setUp(page, hs.url, makeUser);
    const RETRY_AFTER_MS = 4000;
    proxy.setFault({ mode: 'status', status: 429, retryAfterMs: RETRY_AFTER_MS, match: /\/sync$/ });
    const stormStart = Date.now();
    await expect(notice(page)).toHaveAttribute('data-state', 'rate-limited', { timeout: 30_000 });
    await page.waitForTimeout(Math.max(0, 30_000 - (Date.now() - stormStart)));
    proxy.clearFault();

    const limited = proxy.records.filter((r) => r.fault === 'status');
    expect(limited.length).toBeGreaterThanOrEqual(2);
    // Each window starts when the 429 reaches the page; allow for delivery at both ends.
    const SLACK_MS = 300;
    for (const answer of limited) {
      const inside = proxy.records.filter((r) => r.at > answer.at + SLACK_MS && r.at < answer.at + RETRY_AFTER_MS - SLACK_MS);
      expect(inside.map((r) => `${r.method} ${r.path}`), `requests inside the window opened at ${answer.at}`).toEqual([]);
    }

    await expect(notice(page)).toHaveCount(0, { timeout: 30_000 });
    await sendText(hs.url, bob, roomId, 'after the storm');
    await expect(message(page, 'after the storm')).toBeVisible({ timeout: 30_000 });
  });

  test('500 for a minute: the notice says so, a message waits, and everything is back without a reload', async ({ page, hs, makeUser }) => {
    test.setTimeout(180_000);
    const { alice, bob, roomId } = await setUp(page, hs.url, makeUser);
    const loadsBefore = await page.evaluate(() => performance.getEntriesByType('navigation').length + performance.timeOrigin);
    proxy.setFault({ mode: 'status', status: 500 });
    const start = Date.now();
    await expect(notice(page)).toHaveAttribute('data-state', 'server-error', { timeout: 45_000 });
    await send(page, 'written during the errors');
    await expect(message(page, 'written during the errors').getByTestId('delivery-mark')).toHaveAttribute('data-state', 'sending');
    await page.waitForTimeout(Math.max(0, 60_000 - (Date.now() - start)));
    proxy.clearFault();

    await expect(notice(page)).toHaveCount(0, { timeout: 45_000 });
    await expect(message(page, 'written during the errors').getByTestId('delivery-mark')).not.toHaveAttribute('data-state', /sending|failed/, { timeout: 30_000 });
    await sendText(hs.url, bob, roomId, 'after the errors');
    await expect(message(page, 'after the errors')).toBeVisible({ timeout: 30_000 });
    expect(await bodiesOnServer(hs.url, bob, roomId, alice.userId)).toEqual(['written during the errors']);
    // The same page all along.
    expect(await page.evaluate(() => performance.getEntriesByType('navigation').length + performance.timeOrigin)).toBe(loadsBefore);
  });

  test('a reload while the server cannot be reached starts from the stored state, says it is offline, and goes on when it is back', async ({ page, hs, makeUser }) => {
    test.setTimeout(120_000);
    const { bob, roomId } = await setUp(page, hs.url, makeUser);
    await sendText(hs.url, bob, roomId, 'before the outage');
    await expect(message(page, 'before the outage')).toBeVisible({ timeout: 30_000 });
    // The sync store has written what the next start draws.
    await expect.poll(() => page.evaluate(storedSyncText), { timeout: 30_000 }).toContain('before the outage');

    proxy.setFault({ mode: 'down' });
    await page.reload();
    await expect(page.getByTestId('client-start-failure')).toHaveCount(0);
    await expect(page.getByRole('navigation', { name: 'Sections' })).toBeVisible({ timeout: 60_000 });
    await expect(notice(page)).toHaveAttribute('data-state', 'offline', { timeout: 30_000 });
    await openRoom(page, roomId);
    await expect(message(page, 'before the outage')).toBeVisible();
    await expect(page.getByTestId('client-start-failure')).toHaveCount(0);

    proxy.clearFault();
    await expect(notice(page)).toHaveCount(0, { timeout: 60_000 });
    await sendText(hs.url, bob, roomId, 'after the outage');
    await expect(message(page, 'after the outage')).toBeVisible({ timeout: 30_000 });
  });

  test('300 ms added each way: the messenger starts, sends and receives, and nothing reports a failure', async ({ page, hs, makeUser }) => {
    test.setTimeout(120_000);
    proxy.setFault({ mode: 'latency', ms: 300 });
    const { alice, bob, roomId } = await setUp(page, hs.url, makeUser);
    await send(page, 'through a slow line');
    await expect(message(page, 'through a slow line').getByTestId('delivery-mark')).not.toHaveAttribute('data-state', /sending|failed/, { timeout: 30_000 });
    await sendText(hs.url, bob, roomId, 'answer through a slow line');
    await expect(message(page, 'answer through a slow line')).toBeVisible({ timeout: 30_000 });
    expect(await bodiesOnServer(hs.url, bob, roomId, alice.userId)).toEqual(['through a slow line']);
    await expect(notice(page)).toHaveCount(0);
    await expect(page.getByTestId('client-start-failure')).toHaveCount(0);
    expect(proxy.records.filter((r) => r.fault === 'latency').length).toBeGreaterThan(5);
  });
});
