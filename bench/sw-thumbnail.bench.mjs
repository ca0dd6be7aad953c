#!/usr/bin/env node
// What the service worker adds to a cached thumbnail request, in headless
// Chromium against a local Synapse: the same authenticated thumbnail is
// requested many times by a page whose worker adds the token, and by a page
// without a worker that sends the token itself. Both are served from the
// browser's HTTP cache after the first request; the figure is the difference
// of the medians. Prints one figure per line.
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { buildWeb } from '../tools/build-web.mjs';
import { serveStatic } from '../tools/serve-static.mjs';
import { registerUser, startHomeserver } from '../tools/homeserver/homeserver.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const CHROMIUM_PATH = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';
const CHROMIUM_ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'];
const REQUESTS = 60;
const GOAL_MS = 5;
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP8z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==', 'base64');

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const hs = await startHomeserver({ port: 0, dataDir: join(root, '.cache/bench/sw-thumbnail-hs'), fresh: true });
let web;
let browser;
try {
  const alice = await registerUser(hs, { username: 'alice', password: 'bench-password-a' });
  const upload = await fetch(`${hs.url}/_matrix/media/v3/upload?filename=dot.png`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${alice.accessToken}`, 'content-type': 'image/png' },
    body: PNG,
  }).then((r) => r.json());
  const mediaId = upload.content_uri.split('/').pop();
  const thumbnail = `${hs.url}/_matrix/client/v1/media/thumbnail/localhost/${mediaId}?width=32&height=32&method=crop`;

  const env = { ...process.env, VEYRA_HOMESERVER_URL: hs.url, VEYRA_HOMESERVER_SERVER_NAME: 'localhost', VEYRA_TEST_HOOKS: '1' };
  const dist = await buildWeb({ env, out: join(root, '.cache/bench/sw-thumbnail-dist'), quiet: true });
  web = await serveStatic({ dir: dist });
  browser = await chromium.launch({ executablePath: CHROMIUM_PATH, args: CHROMIUM_ARGS });

  async function signedInPage(serviceWorkers) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, serviceWorkers });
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
    await page.waitForFunction(() => Boolean(window.__veyraClient?.isInitialSyncComplete()), null, { timeout: 120_000 });
    return { page, token: login.access_token };
  }

  /** Times `count` requests of the thumbnail from inside the page (the first one fills the cache and is not counted). */
  const timeRequests = (page, token) =>
    page.evaluate(
      async ({ url, token, count }) => {
        const headers = token ? { Authorization: `Bearer ${token}` } : {};
        const times = [];
        let fromCache = 0;
        performance.clearResourceTimings();
        for (let i = 0; i <= count; i++) {
          const started = performance.now();
          const response = await fetch(url, { headers });
          await response.arrayBuffer();
          if (!response.ok) throw new Error(`thumbnail request failed: ${response.status}`);
          if (i > 0) times.push(performance.now() - started);
        }
        for (const entry of performance.getEntriesByName(url).slice(1)) if (entry.transferSize === 0) fromCache += 1;
        return { times, fromCache };
      },
      { url: thumbnail, token, count: REQUESTS },
    );

  const withWorker = await signedInPage('allow');
  await withWorker.page.waitForFunction(() => Boolean(navigator.serviceWorker?.controller), null, { timeout: 60_000 });
  const without = await signedInPage('block');

  // Alternate the two a few times so that neither profits from a quieter moment.
  const worker = [];
  const plain = [];
  let cached = 0;
  for (let round = 0; round < 3; round++) {
    const a = await timeRequests(withWorker.page, null);
    const b = await timeRequests(without.page, without.token);
    worker.push(...a.times);
    plain.push(...b.times);
    cached += b.fromCache;
  }
  const added = median(worker) - median(plain);
  console.log(`sw-thumbnail cached thumbnail through the worker: median ${median(worker).toFixed(2)} ms over ${worker.length} requests`);
  console.log(`sw-thumbnail cached thumbnail without a worker (token sent by the page): median ${median(plain).toFixed(2)} ms (${cached} of ${plain.length} from the HTTP cache)`);
  console.log(`sw-thumbnail added by the worker: ${added.toFixed(2)} ms median (goal <= ${GOAL_MS} ms)`);
  if (added > GOAL_MS) process.exitCode = 1;
} finally {
  await browser?.close();
  await web?.close();
  await hs.stop();
}
