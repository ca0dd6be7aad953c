#!/usr/bin/env node
// The anonymous browser's view in headless Chromium: the browser-service
// stand-in streams 1280 × 720 JPEG screens (with grain, so each weighs what a
// real page does) at 30 frames per second; the view decodes and paints them.
// Counts the frames painted in each second over ten seconds after a warm-up
// and prints the lowest second, the median and the mean. Goal: never below 25.
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { buildWeb } from '../tools/build-web.mjs';
import { serveStatic } from '../tools/serve-static.mjs';
import { registerUser, startHomeserver } from '../tools/homeserver/homeserver.mjs';
import { startAnonBrowser } from '../tools/anon-browser/anon-browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const CHROMIUM_PATH = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';
const CHROMIUM_ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'];
const FPS = 30;
const SECONDS = 10;
const GOAL_MIN_FPS = 25;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const hs = await startHomeserver({ port: 0, dataDir: join(root, '.cache/bench/anon-hs'), fresh: true });
let service;
let web;
let browser;
try {
  service = await startAnonBrowser({ homeserverUrl: hs.url, fps: FPS, frameWidth: 1280, frameHeight: 720, cycle: FPS, detail: true, quality: 60 });
  await registerUser(hs, { username: 'alice', password: 'bench-password-a', displayname: 'Alice' });
  const env = {
    ...process.env,
    VEYRA_HOMESERVER_URL: hs.url,
    VEYRA_HOMESERVER_SERVER_NAME: 'localhost',
    VEYRA_TEST_HOOKS: '1',
    VEYRA_ANON_BROWSER_URL: service.url,
  };
  const dist = await buildWeb({ env, out: join(root, '.cache/bench/anon-dist'), quiet: true });
  web = await serveStatic({ dir: dist });
  browser = await chromium.launch({ executablePath: CHROMIUM_PATH, args: CHROMIUM_ARGS });
  const page = await (await browser.newContext({ viewport: { width: 1440, height: 900 }, serviceWorkers: 'block' })).newPage();
  // Frames that reached the page, to tell a slow stream from a slow painter.
  await page.addInitScript(() => {
    window.__streamFrames = 0;
    const Native = window.WebSocket;
    window.WebSocket = class extends Native {
      constructor(...args) {
        super(...args);
        this.addEventListener('message', () => (window.__streamFrames += 1));
      }
    };
  });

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

  await page.getByRole('navigation', { name: 'Sections' }).getByRole('button', { name: 'Apps' }).click();
  await page.getByTestId('browser-launcher').click();
  await page.getByTestId('anon-browser').getByRole('button', { name: 'Start' }).click();
  const canvas = page.getByTestId('anon-browser-screen');
  await page.waitForFunction((warmUp) => Number(document.querySelector('[data-testid="anon-browser-screen"]')?.dataset.frames ?? 0) > warmUp, FPS, { timeout: 60_000 });
  const size = await canvas.evaluate((c) => [c.width, c.height]);

  // Per-second counts, taken in the page so the test driver's own timing does not enter them.
  const { counts: perSecond, arrived } = await page.evaluate(
    (seconds) =>
      new Promise((done) => {
        const el = document.querySelector('[data-testid="anon-browser-screen"]');
        const read = () => Number(el.dataset.frames ?? 0);
        const counts = [];
        let last = read();
        const firstArrived = window.__streamFrames;
        const begin = performance.now();
        let start = begin;
        const tick = () => {
          const now = performance.now();
          if (now - start < 1000) return setTimeout(tick, 20);
          const painted = read();
          counts.push(((painted - last) * 1000) / (now - start));
          last = painted;
          start = now;
          if (counts.length >= seconds) done({ counts, arrived: ((window.__streamFrames - firstArrived) * 1000) / (now - begin) });
          else setTimeout(tick, 20);
        };
        setTimeout(tick, 20);
      }),
    SECONDS,
  );
  const low = Math.min(...perSecond);
  const mean = perSecond.reduce((a, b) => a + b, 0) / perSecond.length;
  console.log(
    `anon-browser paints a ${FPS} fps stream of ${size[0]}x${size[1]} JPEG: lowest second ${low.toFixed(1)} fps, median ${median(perSecond).toFixed(1)}, mean ${mean.toFixed(1)}; ${arrived.toFixed(1)} messages/s reached the page (goal: never below ${GOAL_MIN_FPS} fps)`,
  );
  if (low < GOAL_MIN_FPS) process.exitCode = 1;
} finally {
  await browser?.close();
  await web?.close();
  await service?.close();
  await hs.stop();
}
