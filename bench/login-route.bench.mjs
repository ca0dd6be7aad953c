#!/usr/bin/env node
// What the login route costs: the gzip size of every script it loads, whether
// any of them carries the Matrix client library, and the time from navigation
// to the login screen's first paint in headless Chromium (median of 5 cold
// loads, each in a fresh profile).
import { readFileSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';
import { buildWeb } from '../tools/build-web.mjs';
import { serveStatic } from '../tools/serve-static.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const CHROMIUM_PATH = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';
const CHROMIUM_ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'];
const BUDGET_KB = 150;
const RUNS = 5;
// Strings that only the Matrix client library and its crypto engine contain.
const MATRIX_MARKERS = ['FILTER_SYNC_', 'matrix_sdk_crypto', 'MatrixClient'];

const env = { ...process.env };
delete env.VEYRA_TEST_HOOKS;
const dist = await buildWeb({ env, out: join(root, '.cache/bench/login-dist'), quiet: true });
const web = await serveStatic({ dir: dist });
const browser = await chromium.launch({ executablePath: CHROMIUM_PATH, args: CHROMIUM_ARGS });

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

try {
  const scripts = new Set();
  const paints = [];
  for (let run = 0; run < RUNS; run++) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, serviceWorkers: 'block' });
    const page = await context.newPage();
    page.on('response', (res) => {
      if (res.request().resourceType() === 'script') scripts.add(new URL(res.url()).pathname);
    });
    await page.addInitScript(() => {
      const seen = () => {
        if (!document.querySelector('[data-testid="login-screen"]') || window.__loginPaintAt) return false;
        window.__loginPaintAt = -1;
        // The frame after the one that holds the screen has been painted.
        requestAnimationFrame(() => setTimeout(() => (window.__loginPaintAt = performance.now()), 0));
        return true;
      };
      new MutationObserver((_, observer) => seen() && observer.disconnect()).observe(document, { childList: true, subtree: true });
    });
    await page.goto(`${web.url}/`);
    await page.waitForFunction(() => window.__loginPaintAt > 0, null, { timeout: 30_000 });
    paints.push(await page.evaluate(() => window.__loginPaintAt));
    await page.waitForLoadState('networkidle');
    await context.close();
  }

  let gzipBytes = 0;
  const carriers = [];
  for (const path of scripts) {
    const bytes = readFileSync(join(dist, decodeURIComponent(path)));
    gzipBytes += gzipSync(bytes, { level: 9 }).length;
    const text = bytes.toString('utf8');
    if (MATRIX_MARKERS.some((m) => text.includes(m))) carriers.push(path);
  }
  const kb = gzipBytes / 1024;
  console.log(`login-route js gzip: ${kb.toFixed(1)} KB in ${scripts.size} files (budget ${BUDGET_KB} KB${kb > BUDGET_KB ? ', OVER' : ''})`);
  console.log(`login-route matrix library code: ${carriers.length ? `present in ${carriers.join(', ')}` : 'none'}`);
  console.log(`login-route navigation to first paint: ${median(paints).toFixed(0)} ms (median of ${RUNS}, min ${Math.min(...paints).toFixed(0)}, max ${Math.max(...paints).toFixed(0)})`);
  if (kb > BUDGET_KB || carriers.length) process.exitCode = 1;
} finally {
  await browser.close();
  await web.close();
}
