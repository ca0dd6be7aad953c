#!/usr/bin/env node
// Opening a room whose live timeline holds 1,000 loaded events, in headless
// Chromium against a local Synapse: the time from selecting the room to the
// first paint of its timeline (median of several opens), and how many rows
// the virtual list draws. The client is a test-hook build (the hooks sign in
// without the login screen and select rooms as the chat list does).
// Prints one figure per line.
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { buildWeb } from '../tools/build-web.mjs';
import { serveStatic } from '../tools/serve-static.mjs';
import { registerUser, startHomeserver } from '../tools/homeserver/homeserver.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const CHROMIUM_PATH = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';
const CHROMIUM_ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'];
const EVENTS = 1_000;
const OPENS = 9;
const GOAL_MS = 120;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function api(hs, user, method, path, body) {
  const res = await fetch(`${hs.url}/_matrix/client/v3${path}`, {
    method,
    headers: { Authorization: `Bearer ${user.accessToken}`, 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await res.json().catch(() => ({}));
  if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${JSON.stringify(json)}`);
  return json;
}

const hs = await startHomeserver({ port: 0, dataDir: join(root, '.cache/bench/room-open-hs'), fresh: true });
let web;
let browser;
try {
  const alice = await registerUser(hs, { username: 'alice', password: 'bench-password-a', displayname: 'Alice' });
  const bob = await registerUser(hs, { username: 'bob', password: 'bench-password-b', displayname: 'Bob' });
  const { room_id: busy } = await api(hs, alice, 'POST', '/createRoom', { preset: 'private_chat', name: 'Busy room', invite: [bob.userId] });
  await api(hs, bob, 'POST', `/join/${encodeURIComponent(busy)}`, {});
  const { room_id: quiet } = await api(hs, alice, 'POST', '/createRoom', { preset: 'private_chat', name: 'Quiet room' });
  await api(hs, alice, 'PUT', `/rooms/${encodeURIComponent(quiet)}/send/m.room.message/q1`, { msgtype: 'm.text', body: 'hello' });
  // A mixed history: two senders, replies, reactions and formatted text.
  for (let i = 0; i < EVENTS; i += 10) {
    await Promise.all(
      Array.from({ length: 10 }, (_, j) => {
        const n = i + j;
        const user = n % 3 === 0 ? bob : alice;
        const content =
          n % 7 === 0
            ? { msgtype: 'm.text', body: `**message ${n}**`, format: 'org.matrix.custom.html', formatted_body: `<b>message ${n}</b> with <code>code</code> and a <a href="https://example.org">link</a>` }
            : { msgtype: 'm.text', body: `message ${n}: a line of text that is long enough to wrap on a narrow window 👍` };
        return api(hs, user, 'PUT', `/rooms/${encodeURIComponent(busy)}/send/m.room.message/b${n}`, content);
      }),
    );
  }

  const env = { ...process.env, VEYRA_HOMESERVER_URL: hs.url, VEYRA_HOMESERVER_SERVER_NAME: 'localhost', VEYRA_TEST_HOOKS: '1' };
  const dist = await buildWeb({ env, out: join(root, '.cache/bench/room-open-dist'), quiet: true });
  web = await serveStatic({ dir: dist });
  browser = await chromium.launch({ executablePath: CHROMIUM_PATH, args: CHROMIUM_ARGS });
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, serviceWorkers: 'block' });
  const page = await context.newPage();

  const login = await fetch(`${hs.url}/_matrix/client/v3/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ type: 'm.login.password', identifier: { type: 'm.id.user', user: 'alice' }, password: 'bench-password-a' }),
  }).then((r) => r.json());
  await page.goto(`${web.url}/login`);
  await page.waitForFunction(() => Boolean(window.__veyraTest?.session));
  await page.evaluate((s) => window.__veyraTest.session.setFallbackSession(s.access_token, s.device_id, s.user_id, s.baseUrl, s.refresh_token), { ...login, baseUrl: hs.url });
  await page.goto(`${web.url}/im`);
  await page.waitForFunction(() => Boolean(window.__veyraClient?.isInitialSyncComplete() && window.__veyraTest?.chatArea), null, { timeout: 120_000 });

  // Load the busy room's history into its live timeline.
  const loaded = await page.evaluate(async ({ roomId, wanted }) => {
    const client = window.__veyraClient;
    const room = client.getRoom(roomId);
    while (room.getLiveTimeline().getEvents().length < wanted) {
      const more = await client.paginateEventTimeline(room.getLiveTimeline(), { backwards: true, limit: 250 });
      if (!more) break;
    }
    return room.getLiveTimeline().getEvents().length;
  }, { roomId: busy, wanted: EVENTS });

  const times = [];
  let rows = 0;
  for (let run = 0; run < OPENS + 1; run++) {
    await page.evaluate((id) => window.__veyraTest.chatArea.openRoom(id), quiet);
    await page.waitForSelector(`[data-room-id="${quiet}"] [data-testid="message-bubble"]`);
    await page.evaluate(() => new Promise((r) => setTimeout(r, 300)));
    const ms = await page.evaluate(
      (id) =>
        new Promise((resolvePaint) => {
          const selector = `[data-room-id="${id}"] [data-testid="message-bubble"]`;
          const start = performance.now();
          const done = () => requestAnimationFrame(() => setTimeout(() => resolvePaint(performance.now() - start), 0));
          const observer = new MutationObserver(() => {
            if (!document.querySelector(selector)) return;
            observer.disconnect();
            done();
          });
          observer.observe(document.body, { childList: true, subtree: true });
          window.__veyraTest.chatArea.openRoom(id);
        }),
      busy,
    );
    rows = await page.evaluate((id) => document.querySelectorAll(`[data-room-id="${id}"] .vy-timeline__row`).length, busy);
    // The first open warms the lazily loaded code; it is not counted.
    if (run > 0) times.push(ms);
  }

  console.log(`room-open ${loaded} loaded events, selection to first paint: median ${median(times).toFixed(1)} ms (goal <= ${GOAL_MS} ms; min ${Math.min(...times).toFixed(1)}, max ${Math.max(...times).toFixed(1)})`);
  console.log(`room-open rows drawn by the virtual list: ${rows} of ${loaded} events`);
  if (median(times) > GOAL_MS) process.exitCode = 1;
} finally {
  await browser?.close();
  await web?.close();
  await hs.stop();
}
