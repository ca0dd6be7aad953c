// Background notifications and alert sounds on Synapse: silence during the
// initial sync, one notification per change of a room's counts, previews
// off, invitations arriving together, and a click that opens the room. The
// page's own Notification interface and audio players are wrapped so the
// test can read what they were asked to show and play.
import type { Browser, BrowserContext, Page } from '@playwright/test';
import { api } from './fixtures/api';
import { createDirectChat, createRoom, joinRoom, sendEvent, sendText } from './fixtures/rooms';
import { signIn } from './fixtures/session';
import type { TestUser } from './fixtures/stack';
import { expect, test } from './fixtures/test';

interface Shown {
  title: string;
  body: string;
  silent: boolean | null;
  closed: boolean;
}

declare global {
  interface Window {
    __shown?: (Notification & { closed?: boolean })[];
    __played?: string[];
  }
}

/** Records every notification and every playback; the permission reads "granted". */
function recordAlerts() {
  const Real = window.Notification;
  const shown: (Notification & { closed?: boolean })[] = [];
  window.__shown = shown;
  window.__played = [];
  class Recorded extends Real {
    constructor(title: string, options?: NotificationOptions) {
      super(title, options);
      shown.push(this);
    }
    override close() {
      (this as { closed?: boolean }).closed = true;
      super.close();
    }
  }
  Object.defineProperty(window, 'Notification', { value: Recorded, configurable: true, writable: true });
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function (this: HTMLMediaElement) {
    window.__played!.push(new URL(this.src).pathname);
    return play.call(this).catch(() => undefined);
  };
}

async function alertContext(browser: Browser, baseURL: string): Promise<BrowserContext> {
  // No service worker: the sync requests are held by the page's routes below.
  const ctx = await browser.newContext({ baseURL, serviceWorkers: 'block' });
  await ctx.grantPermissions(['notifications']);
  await ctx.addInitScript(recordAlerts);
  return ctx;
}

const shown = (page: Page): Promise<Shown[]> =>
  page.evaluate(() => (window.__shown ?? []).map((n) => ({ title: n.title, body: n.body, silent: n.silent, closed: Boolean(n.closed) })));
const played = (page: Page): Promise<string[]> => page.evaluate(() => window.__played ?? []);

/** Waits until the running client has `eventId` in its room. */
async function clientHas(page: Page, roomId: string, eventId: string): Promise<void> {
  await page.waitForFunction(
    ([room, id]) => Boolean(window.__veyraClient?.getRoom(room)?.findEventById(id)),
    [roomId, eventId] as const,
  );
}

async function syncing(page: Page): Promise<void> {
  await page.waitForFunction(() => window.__veyraClient?.getSyncState() === 'SYNCING');
}

test.describe('background notifications', () => {
  test('silent during the initial sync of 50 unread rooms; afterwards one per count change, never for a reaction', async ({ browser, webUrl, makeUser, hs }) => {
    test.setTimeout(240_000);
    const alice = await makeUser('alice', { displayname: 'Alice' });
    const bob = await makeUser('bob', { displayname: 'Bob' });
    const rooms: string[] = [];
    for (let batch = 0; batch < 5; batch++) {
      rooms.push(
        ...(await Promise.all(
          Array.from({ length: 10 }, async (_, i) => {
            const roomId = await createRoom(hs.url, bob, { name: `Unread ${batch * 10 + i}`, invite: [alice.userId] });
            await joinRoom(hs.url, alice, roomId);
            await sendText(hs.url, bob, roomId, `unread message ${batch * 10 + i}`);
            return roomId;
          }),
        )),
      );
    }
    const ctx = await alertContext(browser, webUrl);
    const page = await ctx.newPage();
    await signIn(page, hs.url, alice);
    await syncing(page);
    expect(await shown(page)).toEqual([]);
    expect(await played(page)).toEqual([]);

    // Later messages in the background notify, once for each change of the room's counts.
    const first = await sendText(hs.url, bob, rooms[7], 'a later message');
    await expect.poll(() => shown(page)).toEqual([{ title: 'Unread 7', body: 'New message from Bob', silent: true, closed: false }]);
    await clientHas(page, rooms[7], first);
    const reaction = await sendEvent(hs.url, bob, rooms[7], 'm.reaction', { 'm.relates_to': { rel_type: 'm.annotation', event_id: first, key: '👍' } });
    await clientHas(page, rooms[7], reaction);
    const second = await sendText(hs.url, bob, rooms[7], 'and another');
    await clientHas(page, rooms[7], second);
    await expect.poll(async () => (await shown(page)).length).toBe(2);
    const all = await shown(page);
    // The earlier notification was closed when the newer one came.
    expect(all.map((n) => [n.title, n.closed])).toEqual([['Unread 7', true], ['Unread 7', false]]);
    expect(await played(page)).toEqual(['/sound/alert-message.ogg', '/sound/alert-message.ogg']);
    await ctx.close();
  });

  test('with previews off a notification says only "New message"; a click opens the room', async ({ browser, webUrl, makeUser, hs }) => {
    const alice = await makeUser('alice', { displayname: 'Alice' });
    const bob = await makeUser('bob', { displayname: 'Bob' });
    const direct = await createDirectChat(hs.url, alice, bob, { encrypted: false });
    const ctx = await alertContext(browser, webUrl);
    const page = await ctx.newPage();
    await signIn(page, hs.url, alice);
    await syncing(page);

    const sections = page.getByRole('navigation', { name: 'Sections' });
    await sections.getByRole('button', { name: 'Settings' }).click();
    await page.getByRole('button', { name: 'Notifications and Sounds' }).click();
    const preview = page.getByRole('switch', { name: 'Message preview' });
    await preview.click();
    await expect(preview).toHaveAttribute('aria-checked', 'false');

    await sendText(hs.url, bob, direct, 'the secret plan is on page 4');
    await expect.poll(() => shown(page)).toEqual([{ title: 'Bob', body: 'New message', silent: true, closed: false }]);

    // The settings page is open; the click brings the room.
    await page.evaluate(() => window.__shown![0].dispatchEvent(new Event('click')));
    await expect(page.locator(`[data-testid="chat-area"][data-room-id="${direct}"]`)).toBeVisible();
    await expect(page.getByTestId('chat-title')).toHaveText('Bob');
    await expect.poll(async () => (await shown(page))[0].closed).toBe(true);
    await ctx.close();
  });

  test('two invitations arriving in one sync give one notification counting 2, with the invite sound', async ({ browser, webUrl, makeUser, hs }) => {
    const alice = await makeUser('alice', { displayname: 'Alice' });
    const bob = await makeUser('bob', { displayname: 'Bob' });
    const ctx = await alertContext(browser, webUrl);
    const page = await ctx.newPage();
    await signIn(page, hs.url, alice);
    await syncing(page);

    // Hold the next sync request while both invitations are made.
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    let held = false;
    await page.route(/\/_matrix\/client\/v3\/sync\b/, async (route) => {
      held = true;
      await gate;
      await route.continue().catch(() => undefined);
    });
    // Wakes the sync request already waiting at the server, so the next one is held.
    await api(hs.url, alice, 'PUT', `/user/${encodeURIComponent(alice.userId)}/account_data/io.veyra.test.wake`, { at: Date.now() });
    await expect.poll(() => held).toBe(true);
    await createRoom(hs.url, bob, { name: 'Invite one', invite: [alice.userId] });
    await createRoom(hs.url, bob, { name: 'Invite two', invite: [alice.userId] });
    release();
    await page.unroute(/\/_matrix\/client\/v3\/sync\b/);

    await expect.poll(() => shown(page)).toEqual([{ title: 'Invitation', body: 'You have 2 new invitation request.', silent: true, closed: false }]);
    expect(await played(page)).toEqual(['/sound/alert-invite.ogg']);
    await ctx.close();
  });
});

