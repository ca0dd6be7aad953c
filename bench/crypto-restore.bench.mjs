#!/usr/bin/env node
// Restoring history on a new device, in headless Chromium against a local
// Synapse. Device A sets up a recovery key through the messenger's prompt and
// makes 1,000 room keys in ten encrypted rooms (a new key per encrypted
// event; ten real messages per room), which its engine backs up. Device B (same account,
// fresh profile) opens one of the rooms, enters the key in the chat area's
// recovery-key form and presses Verify; three such devices, one after the
// other. Figures: the time from that press to the form's "Device verified!"
// (all 1,000 keys restored and the rooms decrypted again), and the longest
// main-thread task in that span.
// Prints one figure per line.
import { join, resolve, dirname } from 'node:path';
import { readFile } from 'node:fs/promises';
import os from 'node:os';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { buildWeb } from '../tools/build-web.mjs';
import { serveStatic } from '../tools/serve-static.mjs';
import { registerUser, startHomeserver } from '../tools/homeserver/homeserver.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const CHROMIUM_PATH = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';
const CHROMIUM_ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'];
const ROOMS = 10;
const KEYS = 1_000;
/** Messages per room device B finds undecryptable (and decrypts again after the restore). */
const SENT_PER_ROOM = 10;
const RESTORE_GOAL_MS = 3_000;
const LONG_TASK_GOAL_MS = 50;
const RUNS = 3;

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

async function login(hs, user, deviceName) {
  const res = await fetch(`${hs.url}/_matrix/client/v3/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ type: 'm.login.password', identifier: { type: 'm.id.user', user: user.username }, password: user.password, initial_device_display_name: deviceName }),
  });
  const body = await res.json();
  if (!res.ok) throw new Error(`login failed: ${res.status}`);
  return { baseUrl: hs.url, userId: body.user_id, deviceId: body.device_id, accessToken: body.access_token };
}

/** Opens the messenger in a fresh context with a stored session. */
async function openMessenger(browser, webUrl, session, { prompt }) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
  const page = await context.newPage();
  await page.goto(`${webUrl}/login`);
  await page.waitForFunction(() => Boolean(window.__veyraTest?.session));
  await page.evaluate(
    async ({ s, prompt }) => {
      await window.__veyraTest.session.setFallbackSession(s.accessToken, s.deviceId, s.userId, s.baseUrl);
      if (!prompt) for (const flag of ['io.veyra.secretStorage.setupDismissed', 'io.veyra.secretStorage.restoreDismissed']) localStorage.setItem(`${flag}:${s.userId}`, 'true');
    },
    { s: session, prompt },
  );
  const lines = [];
  page.on('console', (m) => lines.push(`[${m.type()}] ${m.text().slice(0, 300)}`));
  page.on('pageerror', (e) => lines.push(`[pageerror] ${e.message}`));
  await page.goto(`${webUrl}/im`);
  try {
    await page.waitForFunction(() => Boolean(window.__veyraClient?.isInitialSyncComplete()), null, { timeout: 120_000 });
  } catch (error) {
    const state = await page.evaluate(() => ({ url: location.href, client: Boolean(window.__veyraClient), sync: window.__veyraClient?.getSyncState?.() ?? null, text: document.body.innerText.slice(0, 300) }));
    console.error(`the messenger did not start (${JSON.stringify(state)}); the page said:\n${lines.slice(-40).join('\n')}`);
    throw error;
  }
  return { context, page, lines };
}

/** Sets the key up through the prompt and reads it from the saved file. */
async function setUpKey(page) {
  const panel = page.getByTestId('secret-storage-prompt');
  await panel.getByRole('button', { name: 'Create Recovery Key' }).click({ timeout: 60_000 });
  await panel.getByRole('radio', { name: /Generate key/ }).click();
  await panel.getByRole('button', { name: 'Continue' }).click();
  await panel.getByText('Recovery key created').waitFor({ timeout: 120_000 });
  const downloading = page.waitForEvent('download');
  await panel.getByRole('button', { name: 'Download' }).click();
  const key = (await readFile(await (await downloading).path(), 'utf8')).split('\n')[3];
  await panel.getByRole('button', { name: 'Continue' }).click();
  await panel.getByRole('button', { name: 'Done' }).click();
  return key;
}

// Records long tasks and the moments the Verify press and "Device verified!" happen.
const measureScript = () => {
  window.__bench = { longTasks: [], frames: [], pressedAt: null, verifiedAt: null };
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.__bench.longTasks.push({ start: entry.startTime, duration: entry.duration });
  }).observe({ type: 'longtask', buffered: true });
  // Long animation frames say which script (or none: style, layout, paint) held the thread.
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      const script = [...entry.scripts].sort((a, b) => b.duration - a.duration)[0];
      window.__bench.frames.push({ start: entry.startTime, duration: entry.duration, what: script ? `${script.invoker} in ${(script.sourceURL || '').split('/').pop()}` : 'style, layout and paint' });
    }
  }).observe({ type: 'long-animation-frame', buffered: true });
  document.addEventListener(
    'click',
    (e) => {
      if (e.target instanceof Element && e.target.closest('[data-testid="recovery-key-form"] button[type="submit"]')) window.__bench.pressedAt = performance.now();
    },
    true,
  );
  new MutationObserver(() => {
    if (window.__bench.verifiedAt === null && document.querySelector('[data-testid="recovery-key-form"]')?.textContent?.includes('Device verified!')) {
      window.__bench.verifiedAt = performance.now();
    }
  }).observe(document, { subtree: true, childList: true, characterData: true });
};

const hs = await startHomeserver({ port: 0, dataDir: join(root, '.cache/bench/crypto-restore-hs'), fresh: true });
let web;
let browser;
try {
  const env = { ...process.env, VEYRA_HOMESERVER_URL: hs.url, VEYRA_HOMESERVER_SERVER_NAME: 'localhost', VEYRA_TEST_HOOKS: '1' };
  const dist = await buildWeb({ env, out: join(root, '.cache/bench/crypto-restore-dist'), quiet: true });
  web = await serveStatic({ dir: dist });
  browser = await chromium.launch({ executablePath: CHROMIUM_PATH, args: CHROMIUM_ARGS });

  const user = await registerUser(hs, { username: `bench${Date.now().toString(36)}`, password: 'bench-password' });
  const rooms = [];
  for (let i = 0; i < ROOMS; i++) {
    const { room_id: roomId } = await api(hs, user, 'POST', '/createRoom', {
      preset: 'private_chat',
      name: `Secret room ${i}`,
      initial_state: [{ type: 'm.room.encryption', state_key: '', content: { algorithm: 'm.megolm.v1.aes-sha2' } }],
    });
    rooms.push(roomId);
  }

  // Device A: key, then one new room key per message.
  const seedStart = Date.now();
  const a = await openMessenger(browser, web.url, await login(hs, user, 'Device A'), { prompt: true });
  const key = await setUpKey(a.page);
  await a.page.evaluate(
    async ({ rooms, perRoom, sent }) => {
      const client = window.__veyraClient;
      const crypto = client.getCrypto();
      for (const roomId of rooms) {
        while (!client.getRoom(roomId)) await new Promise((r) => setTimeout(r, 100));
        const room = client.getRoom(roomId);
        const EventClass = room.getLiveTimeline().getEvents()[0].constructor;
        for (let n = 0; n < perRoom; n++) {
          await crypto.forceDiscardSession(roomId);
          // The last few keys each carry a real message, which device B cannot read until it restores;
          // the others only encrypt an event locally, which makes and backs up a room key just the same.
          if (n >= perRoom - sent) await client.sendEvent(roomId, 'm.room.message', { msgtype: 'm.text', body: `history ${n}` });
          else await crypto.encryptEvent(new EventClass({ type: 'm.room.message', room_id: roomId, sender: client.getUserId(), content: { msgtype: 'm.text', body: 'x' } }), room);
        }
      }
    },
    { rooms, perRoom: KEYS / ROOMS, sent: SENT_PER_ROOM },
  );
  for (;;) {
    const { count = 0 } = await api(hs, user, 'GET', '/room_keys/version');
    if (count >= KEYS) break;
    await new Promise((r) => setTimeout(r, 1000));
  }
  await a.context.close();
  const seedSeconds = (Date.now() - seedStart) / 1000;

  // Devices B1…Bn: each a new device that enters the key in the chat area's form.
  const runs = [];
  for (let run = 1; run <= RUNS; run++) {
    const b = await openMessenger(browser, web.url, await login(hs, user, `Device B${run}`), { prompt: false });
    await b.page.addInitScript(measureScript);
    await b.page.reload();
    await b.page.waitForFunction(() => Boolean(window.__veyraClient?.isInitialSyncComplete() && window.__veyraTest?.chatArea), null, { timeout: 120_000 });
    await b.page.evaluate((id) => window.__veyraTest.chatArea.openRoom(id), rooms[0]);
    await b.page.getByTestId('decryption-banner').getByRole('button', { name: 'Enter key' }).click({ timeout: 120_000 });
    const form = b.page.getByTestId('recovery-key-form');
    await form.getByPlaceholder('Veyra-...').fill(key);
    await form.getByRole('button', { name: 'Verify' }).click();
    try {
      await b.page.waitForFunction(() => window.__bench.verifiedAt !== null, null, { timeout: 300_000 });
    } catch (error) {
      console.error(`no "Device verified!" (form: ${JSON.stringify(await form.textContent().catch(() => null))}); the page said:\n${b.lines.slice(-40).join('\n')}`);
      throw error;
    }
    const result = await b.page.evaluate(async () => {
      const { pressedAt, verifiedAt, longTasks } = window.__bench;
      const during = longTasks.filter((t) => t.start + t.duration >= pressedAt && t.start <= verifiedAt);
      const longest = during.reduce((a, b) => (b.duration > (a?.duration ?? 0) ? b : a), null);
      // The frame the longest task fell in, for its attribution.
      const frame = longest ? window.__bench.frames.find((f) => f.start <= longest.start + 1 && f.start + f.duration >= longest.start + longest.duration - 1) : null;
      const keys = (await window.__veyraClient.getCrypto().exportRoomKeys()).length;
      return { ms: verifiedAt - pressedAt, longest: longest?.duration ?? 0, what: frame?.what ?? 'unknown', longTasks: during.length, keys };
    });
    if (result.keys < KEYS) throw new Error(`only ${result.keys} room keys on device B${run} after the restore`);
    runs.push(result);
    await b.context.close();
  }

  const times = runs.map((r) => r.ms);
  const worst = runs.reduce((a, b) => (b.longest > a.longest ? b : a));
  const over = runs.map((r) => r.longTasks);
  console.log(`crypto-restore key entry to ${KEYS} backed-up room keys restored: ${median(times).toFixed(0)} ms (median of ${RUNS}, min ${Math.min(...times).toFixed(0)}, max ${Math.max(...times).toFixed(0)}; goal ≤ ${RESTORE_GOAL_MS} ms)`);
  console.log(
    `crypto-restore longest main-thread task while unlocking: ${worst.longest === 0 ? `none over ${LONG_TASK_GOAL_MS} ms` : `${worst.longest.toFixed(0)} ms`} (longest of ${RUNS} runs; tasks over 50 ms per run: ${over.join(', ')}; goal ≤ ${LONG_TASK_GOAL_MS} ms)`,
  );
  if (worst.longest > 0) console.log(`crypto-restore longest task spent in: ${worst.what} (attribution, not a figure)`);
  console.log(`crypto-restore load average while measuring: ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores (context, not a figure)`);
  console.log(`crypto-restore seeding ${KEYS} room keys into the backup through device A: ${seedSeconds.toFixed(1)} s (setup, not a figure of the client)`);
} finally {
  await browser?.close();
  await web?.close();
  await hs.stop();
}
