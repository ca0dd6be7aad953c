#!/usr/bin/env node
// The app platform in headless Chromium against a local Synapse and the app
// store and gateway stand-ins on loopback:
//  - verifying and loading a 2 MB bundle once it has been downloaded (hash,
//    signature record, Ed25519 check, import rewrite, module evaluation);
//  - opening an installed app from the Apps section to its first paint
//    (bundle, manifest, signature and locale requests included).
// Medians over several runs; the first run of each warms the lazily loaded
// code and the store key cache and is not counted. Prints one figure per line.
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { buildWeb } from '../tools/build-web.mjs';
import { serveStatic } from '../tools/serve-static.mjs';
import { registerUser, startHomeserver } from '../tools/homeserver/homeserver.mjs';
import { startAppStore } from '../tools/app-store/app-store.mjs';
import { startAppGateway } from '../tools/app-gateway/app-gateway.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const CHROMIUM_PATH = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';
const CHROMIUM_ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'];
const LOAD_RUNS = 9;
const OPEN_RUNS = 9;
const LOAD_GOAL_MS = 150;
const OPEN_GOAL_MS = 300;
const APP_ID = 'dev.sample.converter';

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const hs = await startHomeserver({ port: 0, dataDir: join(root, '.cache/bench/apps-hs'), fresh: true });
let store;
let gateway;
let web;
let browser;
try {
  store = await startAppStore({ fixtures: true });
  gateway = await startAppGateway({ homeserverUrl: hs.url });
  await registerUser(hs, { username: 'alice', password: 'bench-password-a', displayname: 'Alice' });
  const env = {
    ...process.env,
    VEYRA_HOMESERVER_URL: hs.url,
    VEYRA_HOMESERVER_SERVER_NAME: 'localhost',
    VEYRA_TEST_HOOKS: '1',
    VEYRA_STORE_URL: store.url,
    VEYRA_GATEWAY_URL: gateway.url,
    VEYRA_STORE_SIGNING_KEYS: store.publicKey,
  };
  const dist = await buildWeb({ env, out: join(root, '.cache/bench/apps-dist'), quiet: true });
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
  await page.waitForFunction(() => Boolean(window.__veyraClient?.isInitialSyncComplete() && window.__veyraTest?.apps), null, { timeout: 120_000 });
  await page.waitForFunction(() => window.__veyraTest.apps.started(), null, { timeout: 60_000 });

  // 1. Verify and load the 2 MB bundle, after its download.
  const loads = [];
  let bytes = 0;
  for (let run = 0; run < LOAD_RUNS + 1; run++) {
    const result = await page.evaluate(() => window.__veyraTest.apps.measureLoad('test.bench.big'));
    if (!result.verified) throw new Error('the benchmark bundle did not verify');
    bytes = result.bytes;
    if (run > 0) loads.push(result.afterDownloadMs);
  }
  console.log(
    `apps-bundle verify and load of a ${(bytes / 1048576).toFixed(1)} MB bundle after download: median ${median(loads).toFixed(1)} ms (goal <= ${LOAD_GOAL_MS} ms; min ${Math.min(...loads).toFixed(1)}, max ${Math.max(...loads).toFixed(1)})`,
  );

  // 2. Open an installed app to its first paint.
  await page.evaluate((id) => window.__veyraTest.apps.install(id), APP_ID);
  await page.getByRole('navigation', { name: 'Sections' }).getByRole('button', { name: 'Apps' }).click();
  const row = page.getByRole('list', { name: 'My Apps' }).getByRole('button', { name: /^Unit Converter v/ });
  await row.waitFor();
  const opens = [];
  for (let run = 0; run < OPEN_RUNS + 1; run++) {
    const ms = await page.evaluate(
      (id) =>
        new Promise((resolvePaint) => {
          const selector = `[data-app-id="${id}"] output`;
          const start = performance.now();
          const done = () => requestAnimationFrame(() => setTimeout(() => resolvePaint(performance.now() - start), 0));
          const observer = new MutationObserver(() => {
            if (!document.querySelector(selector)) return;
            observer.disconnect();
            done();
          });
          observer.observe(document.body, { childList: true, subtree: true });
          document.querySelector(`li[data-app-id="${id}"] .vy-apps-row__main`).click();
        }),
      APP_ID,
    );
    if (run > 0) opens.push(ms);
    await page.getByRole('button', { name: 'Back' }).click();
    await page.getByText('Select an app in the left panel').waitFor();
  }
  console.log(
    `apps-open installed app to first paint (store on loopback): median ${median(opens).toFixed(1)} ms (goal <= ${OPEN_GOAL_MS} ms; min ${Math.min(...opens).toFixed(1)}, max ${Math.max(...opens).toFixed(1)})`,
  );
  if (median(loads) > LOAD_GOAL_MS || median(opens) > OPEN_GOAL_MS) process.exitCode = 1;
} finally {
  await browser?.close();
  await web?.close();
  await gateway?.close();
  await store?.close();
  await hs.stop();
}
