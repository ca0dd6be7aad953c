// Reading a room of 500 messages: scrolling to the top loads older history
// without moving what the reader looks at, and a message that arrives while
// the reader is further up leaves the view where it is.
import type { Page, Route } from '@playwright/test';
import { createRoom, openRoom, sendMany, sendText } from './fixtures/rooms';
import { signIn } from './fixtures/session';
import { expect, test } from './fixtures/test';

const timeline = (page: Page) => page.getByTestId('timeline');
const numbered = (page: Page, n: number) => page.getByTestId('message-bubble').filter({ hasText: new RegExp(`^message ${n}$`) });

/** The first message fully inside the timeline's view, with its distance from the view's top. */
function firstVisible(page: Page): Promise<{ text: string; top: number }> {
  return timeline(page).evaluate((scroller) => {
    const view = scroller.getBoundingClientRect();
    for (const el of scroller.querySelectorAll('[data-testid="message-bubble"]')) {
      const r = el.getBoundingClientRect();
      if (r.top >= view.top && r.bottom <= view.bottom) return { text: el.textContent ?? '', top: r.top - view.top };
    }
    throw new Error('no message in view');
  });
}

function topOf(page: Page, text: string): Promise<number> {
  return timeline(page).evaluate(
    (scroller, wanted) => {
      const el = [...scroller.querySelectorAll('[data-testid="message-bubble"]')].find((b) => b.textContent === wanted);
      if (!el) throw new Error(`${wanted} is not drawn`);
      return el.getBoundingClientRect().top - scroller.getBoundingClientRect().top;
    },
    text,
  );
}

const loadedEvents = (page: Page, roomId: string) =>
  page.evaluate((id) => window.__veyraClient!.getRoom(id)!.getLiveTimeline().getEvents().length, roomId);

test('scrolling up through 500 messages loads older history and keeps the reader in place; a new message while scrolled up does not move the view', async ({ page, makeUser, hs }) => {
  test.setTimeout(240_000);
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const roomId = await createRoom(hs.url, alice, { name: 'Long history', join: [bob] });
  await sendMany(hs.url, alice, roomId, 500);

  await signIn(page, hs.url, alice);
  await openRoom(page, roomId);
  await expect(numbered(page, 500)).toBeInViewport();
  await expect(timeline(page)).toHaveAttribute('aria-busy', 'false');

  // Hold the next history page so the reader's place can be taken before it lands.
  let release: () => void = () => undefined;
  let held = 0;
  await page.route(/\/rooms\/[^/]+\/messages\?/, async (route: Route) => {
    held += 1;
    await new Promise<void>((resolve) => (release = resolve));
    await route.continue();
  });

  const before = await loadedEvents(page, roomId);
  await timeline(page).evaluate((el) => el.scrollTo({ top: 0 }));
  await expect.poll(() => held).toBe(1);
  const anchor = await firstVisible(page);
  release();
  await expect.poll(() => loadedEvents(page, roomId)).toBeGreaterThan(before);
  await expect(timeline(page)).toHaveAttribute('aria-busy', 'false');
  await page.waitForTimeout(300);
  expect(Math.abs((await topOf(page, anchor.text)) - anchor.top)).toBeLessThanOrEqual(2);
  await page.unroute(/\/rooms\/[^/]+\/messages\?/);

  // Keep going up until the first message: every page lands above the reader.
  for (let i = 0; i < 10 && !(await numbered(page, 1).count()); i++) {
    await timeline(page).evaluate((el) => el.scrollTo({ top: 0 }));
    await page.waitForTimeout(400);
    await expect(timeline(page)).toHaveAttribute('aria-busy', 'false');
  }
  await timeline(page).evaluate((el) => el.scrollTo({ top: 0 }));
  await expect(numbered(page, 1)).toBeInViewport();

  // Somewhere in the middle, a new message arrives: nothing moves.
  await timeline(page).evaluate((el) => el.scrollTo({ top: el.scrollHeight / 2 }));
  await page.waitForTimeout(300);
  const reading = await firstVisible(page);
  const scrollTop = await timeline(page).evaluate((el) => el.scrollTop);
  await sendText(hs.url, bob, roomId, 'fresh news');
  await expect
    .poll(() => page.evaluate((id) => window.__veyraClient!.getRoom(id)!.getLiveTimeline().getEvents().some((e) => e.getContent().body === 'fresh news'), roomId))
    .toBe(true);
  await page.waitForTimeout(500);
  expect(await timeline(page).evaluate((el) => el.scrollTop)).toBe(scrollTop);
  expect(Math.abs((await topOf(page, reading.text)) - reading.top)).toBeLessThanOrEqual(1);
  await expect(page.getByTestId('message-bubble').filter({ hasText: 'fresh news' })).not.toBeInViewport();

  // The way back down, and a reader at the end follows what comes next.
  await page.getByRole('button', { name: 'Jump to latest messages' }).click();
  await expect(page.getByTestId('message-bubble').filter({ hasText: 'fresh news' })).toBeInViewport();
  await sendText(hs.url, bob, roomId, 'and one more');
  await expect(page.getByTestId('message-bubble').filter({ hasText: 'and one more' })).toBeInViewport();
});
