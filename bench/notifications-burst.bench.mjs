#!/usr/bin/env node
// Notification handling during a sync burst, in headless Chromium against a
// local Synapse: while the signed-in client's next sync is held, another user
// sends 1,000 messages across 100 rooms; the held sync then delivers them at
// once (a sync delivers the last ten events of each room). The figure is the time the notification handler spent on the UI
// thread for those events (measured inside the handler, read through the
// test hooks). Prints one figure per line.
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { buildWeb } from '../tools/build-web.mjs';
import { serveStatic } from '../tools/serve-static.mjs';
import { registerUser, startHomeserver } from '../tools/homeserver/homeserver.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const CHROMIUM_PATH = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';
const CHROMIUM_ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'];
const ROOMS = 100;
const PER_ROOM = 10;
const GOAL_MS = 20;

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

const hs = await startHomeserver({ port: 0, dataDir: join(root, '.cache/bench/notifications-hs'), fresh: true });
let web;
let browser;
try {
  const alice = await registerUser(hs, { username: 'alice', password: 'bench-password-a', displayname: 'Alice' });
  const bob = await registerUser(hs, { username: 'bob', password: 'bench-password-b', displayname: 'Bob' });
  const rooms = [];
  for (let i = 0; i < ROOMS; i += 10) {
    rooms.push(
      ...(await Promise.all(
        Array.from({ length: 10 }, async (_, j) => {
          const { room_id: roomId } = await api(hs, bob, 'POST', '/createRoom', { preset: 'private_chat', name: `Room ${i + j}`, invite: [alice.userId] });
          await api(hs, alice, 'POST', `/join/${encodeURIComponent(roomId)}`, {});
          return roomId;
        }),
      )),
    );
  }

  const env = { ...process.env, VEYRA_HOMESERVER_URL: hs.url, VEYRA_HOMESERVER_SERVER_NAME: 'localhost', VEYRA_TEST_HOOKS: '1' };
  const dist = await buildWeb({ env, out: join(root, '.cache/bench/notifications-dist'), quiet: true });
  web = await serveStatic({ dir: dist });
  browser = await chromium.launch({ executablePath: CHROMIUM_PATH, args: CHROMIUM_ARGS });
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, serviceWorkers: 'block' });
  await context.grantPermissions(['notifications']);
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
  await page.waitForFunction(() => window.__veyraClient?.getSyncState() === 'SYNCING' && Boolean(window.__veyraTest?.notifications), null, { timeout: 120_000 });

  // Hold the next sync while the burst is sent.
  let release;
  const gate = new Promise((resolve) => (release = resolve));
  let held = false;
  await page.route(/\/_matrix\/client\/v3\/sync\b/, async (route) => {
    held = true;
    await gate;
    await route.continue().catch(() => undefined);
  });
  await api(hs, alice, 'PUT', `/user/${encodeURIComponent(alice.userId)}/account_data/io.veyra.bench.wake`, { at: Date.now() });
  while (!held) await new Promise((r) => setTimeout(r, 50));
  let sent = 0;
  const sendStarted = Date.now();
  for (let n = 0; n < PER_ROOM; n++) {
    await Promise.all(rooms.map((roomId, r) => api(hs, bob, 'PUT', `/rooms/${encodeURIComponent(roomId)}/send/m.room.message/b${r}-${n}`, { msgtype: 'm.text', body: `burst ${n}` })));
    sent += rooms.length;
  }

  const sendSeconds = (Date.now() - sendStarted) / 1000;
  // The burst must arrive while the client is syncing normally (a sync held past the
  // client's own time-out would come back as a catch-up, which never notifies).
  await page.evaluate(() => {
    window.__burstStates = [];
    window.__veyraClient.on('sync', (state) => window.__burstStates.push(state));
  });
  const before = await page.evaluate(() => ({ ...window.__veyraTest.notifications.timing }));
  release();
  await page.unroute(/\/_matrix\/client\/v3\/sync\b/);
  await page.waitForFunction(
    ({ ids, last }) => ids.every((id) => window.__veyraClient.getRoom(id)?.getLiveTimeline().getEvents().some((e) => e.getContent().body === last)),
    { ids: rooms, last: `burst ${PER_ROOM - 1}` },
    { timeout: 120_000 },
  );
  const after = await page.evaluate(() => ({ ...window.__veyraTest.notifications.timing }));
  const states = await page.evaluate(() => window.__burstStates);
  const events = after.events - before.events;
  const total = after.totalMs - before.totalMs;
  console.log(`notifications-burst ${sent} messages sent in ${ROOMS} rooms (${sendSeconds.toFixed(1)} s, setup), ${events} timeline events handled in one burst, sync states ${states.join(' → ')}`);
  console.log(`notifications-burst notifications shown for the burst: ${after.flushes - before.flushes}, taking ${(after.flushMs - before.flushMs).toFixed(2)} ms`);
  console.log(`notifications-burst UI-thread time in notification handling: ${total.toFixed(2)} ms in total (goal < ${GOAL_MS} ms; ${((total / Math.max(events, 1)) * 1000).toFixed(1)} µs per event)`);
  if (total >= GOAL_MS || events < sent || states[0] !== 'SYNCING' || after.flushes === before.flushes) process.exitCode = 1;
} finally {
  await browser?.close();
  await web?.close();
  await hs.stop();
}
