// The client against homeservers of its own: Synapse's real message rate
// limit and the gate, short-lived access tokens rotated across two tabs, and
// logging out while the homeserver is down.
import { join } from 'node:path';
import type { Browser, Page } from '@playwright/test';
import { startHomeserver, type StartedHomeserver } from '../../tools/homeserver/homeserver.mjs';
import { startRecordingProxy } from '../../tools/recording-proxy/recordingProxy.mjs';
import { test, expect, recordConsole, saveConsoles } from './fixtures/test';
import { api } from './fixtures/api';
import { joinRoom, sendText } from './fixtures/rooms';
import { createUser, E2E_CACHE, uniqueName } from './fixtures/stack';
import { loginViaApi, logoutFromMessenger, openMessenger, signIn, storageSnapshot, storeSession, waitForMessenger } from './fixtures/session';

async function dedicatedHomeserver(name: string, options: Parameters<typeof startHomeserver>[0] = {}): Promise<StartedHomeserver> {
  return startHomeserver({ port: 0, dataDir: join(E2E_CACHE, `${name}-${uniqueName()}`), fresh: true, ...options });
}

async function newPage(browser: Browser, baseURL: string): Promise<{ page: Page; close: () => Promise<void> }> {
  const context = await browser.newContext({ baseURL });
  return { page: await context.newPage(), close: () => context.close() };
}

test.describe('rate-limit gate', () => {
  test("after Synapse's message limit answers 429, the next homeserver request waits out retry_after_ms", async ({ browser, webUrl }) => {
    test.setTimeout(120_000);
    const hs = await dedicatedHomeserver('ratelimit', { rateLimits: { rc_message: { per_second: 0.5, burst_count: 2 } } });
    const { page, close } = await newPage(browser, webUrl);
    try {
      const user = await createUser(hs, 'limited');
      await signIn(page, hs.url, user);

      let limited: { at: number; retryAfterMs: number } | null = null;
      page.on('response', async (response) => {
        if (limited || response.status() !== 429 || !response.url().includes('/send/')) return;
        const at = Date.now();
        const body = (await response.json()) as { retry_after_ms?: number };
        limited = { at, retryAfterMs: body.retry_after_ms ?? 0 };
      });
      const profileRequests: number[] = [];
      page.on('request', (request) => {
        if (request.url().includes('/_matrix/client/v3/profile/')) profileRequests.push(Date.now());
      });

      await page.evaluate(async () => {
        const client = window.__veyraClient!;
        const { room_id: roomId } = await client.createRoom({ name: 'limits' });
        for (let i = 0; i < 6; i++) void client.sendTextMessage(roomId, `message ${i}`).catch(() => undefined);
      });
      await expect.poll(() => limited, { timeout: 30_000 }).not.toBeNull();
      const { at, retryAfterMs } = limited!;
      expect(retryAfterMs).toBeGreaterThan(200);

      await page.evaluate(() => window.__veyraClient!.getProfileInfo(window.__veyraClient!.getSafeUserId()));
      expect(profileRequests).toHaveLength(1);
      // The gate opened its window when the 429 arrived; small allowance for event delivery.
      expect(profileRequests[0] - at).toBeGreaterThanOrEqual(Math.min(retryAfterMs, 120_000) - 50);
    } finally {
      await close();
      await hs.stop();
    }
  });
});

test.describe('token refresh', () => {
  test('two tabs of one profile past expiry: one refresh per rotation, both keep syncing, a reload uses the stored pair', async ({
    browser,
    webUrl,
  }, testInfo) => {
    test.setTimeout(240_000);
    const hs = await dedicatedHomeserver('refresh', { extraConfig: { refreshable_access_token_lifetime: '20s' } });
    const proxy = await startRecordingProxy({ target: hs.url, recordBodies: (path) => path.endsWith('/refresh') });
    const context = await browser.newContext({ baseURL: webUrl });
    let tabs: Record<string, Page> = {};
    try {
      const user = await createUser(hs, 'rotating');
      const friend = await createUser(hs, 'friend');
      const { room_id: roomId } = await api<{ room_id: string }>(hs.url, friend, 'POST', '/createRoom', { invite: [user.userId] });
      await joinRoom(hs.url, user, roomId);

      // The browser talks to Synapse through the proxy, which counts what Synapse receives.
      const session = await loginViaApi(proxy.url, user);
      expect(session.refreshToken).toBeTruthy();
      expect(session.expiresInMs).toBeLessThanOrEqual(20_000);
      const [tabA, tabB] = [await context.newPage(), await context.newPage()];
      recordConsole(tabA);
      recordConsole(tabB);
      tabs = { tabA, tabB };
      await storeSession(tabA, session);
      await openMessenger(tabA);
      await openMessenger(tabB);

      const refreshes = () => proxy.records.filter((r) => r.method === 'POST' && r.path.startsWith('/_matrix/client/v3/refresh'));
      const sendAndSee = async (text: string) => {
        const eventId = await sendText(hs.url, friend, roomId, text);
        for (const tab of [tabA, tabB]) {
          await expect
            .poll(() => tab.evaluate(([r, e]) => Boolean(window.__veyraClient?.getRoom(r)?.findEventById(e)), [roomId, eventId] as string[]), {
              timeout: 45_000,
            })
            .toBe(true);
        }
      };

      // Run past two expiries.
      await tabA.waitForTimeout(45_000);
      await sendAndSee('after two expiries');
      // A rotation comes with the first request after an expiry: when the message woke the syncs just before the
      // second expiry, that is the next sync, up to one long poll (30 s) later.
      await expect.poll(() => refreshes().length, { timeout: 60_000 }).toBeGreaterThanOrEqual(2);

      const sent = refreshes().map((r) => (r.body as { refresh_token?: string }).refresh_token);
      expect(refreshes().every((r) => r.status === 200)).toBe(true);
      // Every rotation was asked for once: no refresh token went to the server twice.
      expect(new Set(sent).size).toBe(sent.length);
      expect(sent[0]).toBe(session.refreshToken);

      const stored = await tabA.evaluate(() => window.__veyraTest!.session.loadPersistedTokenPairFresh());
      const lastAnswer = refreshes().at(-1)!.response as { access_token: string; refresh_token: string };
      expect(stored).toEqual({ accessToken: lastAnswer.access_token, refreshToken: lastAnswer.refresh_token });

      // A reload starts from the stored, rotated pair.
      await tabA.reload();
      await waitForMessenger(tabA);
      expect(await tabA.evaluate(() => window.__veyraClient!.getRefreshToken())).toBe(stored!.refreshToken);
      await tabA.waitForTimeout(25_000);
      await sendAndSee('after the reload');
      const after = refreshes();
      expect(after.every((r) => r.status === 200)).toBe(true);
      const allSent = after.map((r) => (r.body as { refresh_token?: string }).refresh_token);
      expect(new Set(allSent).size).toBe(allSent.length);
      for (const tab of [tabA, tabB]) expect(new URL(tab.url()).pathname).toBe('/im');
    } catch (error) {
      saveConsoles(testInfo, tabs);
      throw error;
    } finally {
      await context.close();
      await proxy.close();
      await hs.stop();
    }
  });
});

test.describe('offline logout', () => {
  test('"Logout" with the homeserver stopped still removes everything and shows the login screen', async ({ browser, webUrl }) => {
    test.setTimeout(120_000);
    const hs = await dedicatedHomeserver('offline');
    const { page, close } = await newPage(browser, webUrl);
    try {
      const user = await createUser(hs, 'offline');
      await signIn(page, hs.url, user);
      await hs.stop();

      await logoutFromMessenger(page);
      await expect(page.getByTestId('login-screen')).toBeVisible({ timeout: 30_000 });
      expect(new URL(page.url()).pathname).toBe('/login');
      await expect.poll(() => storageSnapshot(page)).toEqual({ localStorage: [], sessionStorage: [], databases: [] });
    } finally {
      await close();
      await hs.stop();
    }
  });
});
