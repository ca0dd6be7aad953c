#!/usr/bin/env node
// Time from a stored session to the Matrix client's first "prepared" sync for
// an account with 200 joined rooms, in headless Chromium against a dedicated
// Synapse. Cold: a fresh profile (new device, empty sync cache, crypto engine
// compiled on the way). Warm: a reload of that profile (cached sync state).
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { buildWeb } from '../tools/build-web.mjs';
import { serveStatic } from '../tools/serve-static.mjs';
import { registerUser, startHomeserver } from '../tools/homeserver/homeserver.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const CHROMIUM_PATH = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';
const CHROMIUM_ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'];
const ROOMS = 200;
const RUNS = 3;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function api(hs, token, method, path, body) {
  const res = await fetch(`${hs.url}/_matrix/client/v3${path}`, {
    method,
    headers: { Authorization: `Bearer ${token}`, 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await res.json();
  if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${JSON.stringify(json)}`);
  return json;
}

async function login(hs, user) {
  const res = await fetch(`${hs.url}/_matrix/client/v3/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ type: 'm.login.password', identifier: { type: 'm.id.user', user: user.username }, password: user.password, refresh_token: true }),
  });
  const body = await res.json();
  if (!res.ok) throw new Error(`login failed: ${res.status}`);
  return { baseUrl: hs.url, userId: body.user_id, deviceId: body.device_id, accessToken: body.access_token, refreshToken: body.refresh_token };
}

/** Seeds ROOMS joined rooms with a couple of messages each, a few at a time. */
async function seed(hs, user) {
  const peer = await registerUser(hs, { username: `peer${Date.now().toString(36)}`, password: 'peer-password' });
  const queue = Array.from({ length: ROOMS }, (_, i) => i);
  const worker = async () => {
    for (let i = queue.shift(); i !== undefined; i = queue.shift()) {
      const { room_id: roomId } = await api(hs, user.accessToken, 'POST', '/createRoom', { name: `Room ${i}`, invite: i % 4 === 0 ? [peer.userId] : [] });
      for (let m = 0; m < 2; m++) {
        await api(hs, user.accessToken, 'PUT', `/rooms/${encodeURIComponent(roomId)}/send/m.room.message/s${i}-${m}`, { msgtype: 'm.text', body: `hello ${m}` });
      }
    }
  };
  await Promise.all(Array.from({ length: 4 }, worker));
}

// Times the first "prepared" from the moment the client is published on the window.
const measureScript = () => {
  let client;
  Object.defineProperty(window, '__veyraClient', {
    configurable: true,
    get: () => client,
    set: (value) => {
      client = value;
      value.on('sync', (state) => {
        if (state === 'PREPARED' && window.__preparedAt === undefined) window.__preparedAt = performance.now();
      });
    },
  });
};

const hs = await startHomeserver({ port: 0, dataDir: join(root, '.cache/bench/client-start-hs'), fresh: true });
const env = { ...process.env, VEYRA_HOMESERVER_URL: hs.url, VEYRA_HOMESERVER_SERVER_NAME: 'localhost', VEYRA_TEST_HOOKS: '1' };
const dist = await buildWeb({ env, out: join(root, '.cache/bench/client-start-dist'), quiet: true });
const web = await serveStatic({ dir: dist });
const browser = await chromium.launch({ executablePath: CHROMIUM_PATH, args: CHROMIUM_ARGS });

try {
  const user = await registerUser(hs, { username: `bench${Date.now().toString(36)}`, password: 'bench-password' });
  const seedStart = Date.now();
  await seed(hs, user);
  const seedSeconds = (Date.now() - seedStart) / 1000;

  const cold = [];
  const warm = [];
  for (let run = 0; run < RUNS; run++) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, serviceWorkers: 'block' });
    const page = await context.newPage();
    await page.goto(`${web.url}/login`);
    await page.waitForFunction(() => Boolean(window.__veyraTest));
    const session = await login(hs, user);
    await page.evaluate((s) => window.__veyraTest.session.setFallbackSession(s.accessToken, s.deviceId, s.userId, s.baseUrl, s.refreshToken), session);
    await page.addInitScript(measureScript);

    for (const into of [cold, warm]) {
      await page.goto(`${web.url}/im`);
      await page.waitForFunction(() => window.__preparedAt !== undefined, null, { timeout: 120_000 });
      const rooms = await page.evaluate(() => window.__veyraClient.getRooms().length);
      if (rooms < ROOMS) throw new Error(`only ${rooms} rooms after the first sync`);
      into.push(await page.evaluate(() => window.__preparedAt));
      await page.waitForTimeout(1500); // let the sync store save before the warm start
    }
    await context.close();
  }
  const summary = (xs) => `${median(xs).toFixed(0)} ms (median of ${xs.length}, min ${Math.min(...xs).toFixed(0)}, max ${Math.max(...xs).toFixed(0)})`;
  console.log(`client-start stored session to first prepared, ${ROOMS} joined rooms, cold profile: ${summary(cold)}`);
  console.log(`client-start stored session to first prepared, ${ROOMS} joined rooms, warm reload: ${summary(warm)}`);
  console.log(`client-start seeding ${ROOMS} rooms through the API: ${seedSeconds.toFixed(1)} s (setup, not a figure of the client)`);
} finally {
  await browser.close();
  await web.close();
  await hs.stop();
}
