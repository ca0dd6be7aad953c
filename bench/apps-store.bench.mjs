#!/usr/bin/env node
// The store home in headless Chromium against a store stand-in with 500
// catalogue apps: the time from choosing the "Store" tab to the painted home
// (recommendations and every category section), with the catalogue already
// fetched (it is cached for five minutes); medians over several runs after a
// warm-up. Also prints the first showing (four requests on loopback
// included) and a search that lists all 500 apps, without goals.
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
const CATALOGUE = 500;
const RUNS = 9;
const GOAL_MS = 100;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const hs = await startHomeserver({ port: 0, dataDir: join(root, '.cache/bench/store-hs'), fresh: true });
let store;
let gateway;
let web;
let browser;
try {
  store = await startAppStore({ extraApps: CATALOGUE });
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
  const dist = await buildWeb({ env, out: join(root, '.cache/bench/store-dist'), quiet: true });
  web = await serveStatic({ dir: dist });
  browser = await chromium.launch({ executablePath: CHROMIUM_PATH, args: CHROMIUM_ARGS });
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 }, serviceWorkers: 'block' })).newPage();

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
  await page.getByRole('navigation', { name: 'Sections' }).getByRole('button', { name: 'Apps' }).click();
  await page.locator('[data-testid="apps-sidebar"] fieldset label').first().waitFor();

  /** Clicks a sidebar tab and resolves with the time until `selector` is in the page and painted. */
  const timeTab = (tab, selector) =>
    page.evaluate(
      ({ tab, selector }) =>
        new Promise((resolvePaint) => {
          const label = [...document.querySelectorAll('[data-testid="apps-sidebar"] fieldset label')].find((l) => l.textContent.trim() === tab);
          const start = performance.now();
          const done = () => requestAnimationFrame(() => setTimeout(() => resolvePaint(performance.now() - start), 0));
          if (document.querySelector(selector)) return done();
          const observer = new MutationObserver(() => {
            if (!document.querySelector(selector)) return;
            observer.disconnect();
            done();
          });
          observer.observe(document.body, { childList: true, subtree: true });
          label.click();
        }),
      { tab, selector },
    );
  const HOME = '[data-testid="store-screen"] ul[aria-label="Recommended for you"] li';
  const PLACEHOLDER = '.vy-apps-placeholder';

  const cold = await timeTab('Store', HOME);
  const sections = await page.locator('[data-testid="store-screen"] section').count();
  const warm = [];
  for (let run = 0; run < RUNS + 1; run++) {
    await timeTab('My', PLACEHOLDER);
    const ms = await timeTab('Store', HOME);
    if (run > 0) warm.push(ms);
  }
  console.log(
    `apps-store home with ${CATALOGUE} catalogue apps (${sections} sections), catalogue cached: median ${median(warm).toFixed(1)} ms (goal <= ${GOAL_MS} ms; min ${Math.min(...warm).toFixed(1)}, max ${Math.max(...warm).toFixed(1)})`,
  );
  console.log(`apps-store first showing, four requests to the store and gateway on loopback included: ${cold.toFixed(1)} ms (no goal)`);

  const searchMs = await page.evaluate(
    () =>
      new Promise((resolvePaint) => {
        const input = document.querySelector('[data-testid="store-screen"] input[type="search"]');
        const start = performance.now();
        const observer = new MutationObserver(() => {
          const list = document.querySelector('[data-testid="store-screen"] ul[aria-label="Search results"]');
          if (!list || list.children.length < 500) return;
          observer.disconnect();
          requestAnimationFrame(() => setTimeout(() => resolvePaint(performance.now() - start), 0));
        });
        observer.observe(document.body, { childList: true, subtree: true });
        const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
        setter.call(input, 'Catalogue');
        input.dispatchEvent(new Event('input', { bubbles: true }));
      }),
  );
  console.log(`apps-store search listing all ${CATALOGUE} catalogue apps: ${searchMs.toFixed(1)} ms (no goal)`);
  if (median(warm) > GOAL_MS) process.exitCode = 1;
} finally {
  await browser?.close();
  await web?.close();
  await gateway?.close();
  await store?.close();
  await hs.stop();
}
