#!/usr/bin/env node
// The chat list in headless Chromium with 2,000 rooms built through the
// Matrix library's own room model: first render of the list, the update
// after one new message (re-order, re-render, commit; then style and
// layout), and the number of DOM nodes the list holds. The page is a
// production build of src/app/features/chat-list/testing/chatListBench.tsx.
// Prints one figure per line.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serveStatic } from '../tools/serve-static.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const CHROMIUM_PATH = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';
const CHROMIUM_ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'];
const ROOMS = 2_000;
const LOADS = 5;
const UPDATES = 30;
const GOALS = { firstRenderMs: 50, updateMs: 4, domNodes: 200 };
const out = join(root, '.cache/bench/chat-list-render');
const entry = 'src/app/features/chat-list/testing/chatListBench.tsx';

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const p95 = (xs) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * 0.95))];

async function buildPage() {
  const { build } = await import('vite');
  const saved = process.env.VEYRA_TEST_HOOKS;
  delete process.env.VEYRA_TEST_HOOKS;
  try {
    await build({
      root,
      configFile: join(root, 'vite.config.ts'),
      logLevel: 'warn',
      build: { outDir: out, emptyOutDir: true, manifest: true, rollupOptions: { input: { bench: join(root, entry) } } },
    });
  } finally {
    if (saved !== undefined) process.env.VEYRA_TEST_HOOKS = saved;
  }
  const manifest = JSON.parse(readFileSync(join(out, '.vite/manifest.json'), 'utf8'));
  const chunk = manifest[entry];
  const css = [...(chunk.css ?? [])].map((href) => `<link rel="stylesheet" href="/${href}">`).join('');
  writeFileSync(join(out, 'index.html'), `<!doctype html><html><head><meta charset="utf-8">${css}</head><body><script type="module" src="/${chunk.file}"></script></body></html>`);
}

mkdirSync(out, { recursive: true });
await buildPage();
const web = await serveStatic({ dir: out });
const browser = await chromium.launch({ executablePath: CHROMIUM_PATH, args: CHROMIUM_ARGS });

try {
  const first = [];
  const firstLayout = [];
  const updates = [];
  const updateLayouts = [];
  const nodes = [];
  let setupMs = 0;
  let misplaced = 0;
  for (let load = 0; load < LOADS; load++) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    const page = await context.newPage();
    await page.goto(`${web.url}/index.html`);
    await page.waitForFunction(() => !!window.__chatListBench);
    setupMs = await page.evaluate((n) => window.__chatListBench.setup(n), ROOMS);
    await page.evaluate(() => new Promise((r) => setTimeout(r, 50)));

    const { renderMs, layoutMs } = await page.evaluate(() => window.__chatListBench.renderList());
    first.push(renderMs);
    firstLayout.push(layoutMs);
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
    nodes.push(await page.evaluate(() => window.__chatListBench.domNodes()));

    if (load === 0) {
      for (let n = 0; n < UPDATES; n++) {
        // Direct chats far down the list (every fifth room is one): each message moves its room from off screen to the top.
        const index = 5 * (20 + ((n * 37) % 240));
        const r = await page.evaluate((i) => window.__chatListBench.newMessage(i), index);
        updates.push(r.updateMs);
        updateLayouts.push(r.layoutMs);
        if (!r.onTop) misplaced += 1;
      }
      await page.evaluate(() => window.__chatListBench.scrollTo(0.5));
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
      nodes.push(await page.evaluate(() => window.__chatListBench.domNodes()));
    }
    await context.close();
  }

  const updateTotal = median(updates.map((ms, i) => ms + updateLayouts[i]));
  const maxNodes = Math.max(...nodes);
  console.log(`chat-list render, ${ROOMS} rooms: building the rooms in the page took ${setupMs.toFixed(0)} ms (not measured below)`);
  console.log(`chat-list render, ${ROOMS} rooms: first render (script: render + commit), median ${median(first).toFixed(1)} ms of ${LOADS} loads (goal <= ${GOALS.firstRenderMs} ms)`);
  console.log(`chat-list render, ${ROOMS} rooms: first render style + layout, median ${median(firstLayout).toFixed(1)} ms`);
  console.log(`chat-list render, ${ROOMS} rooms: one new message, re-order + re-render + commit, median ${median(updates).toFixed(2)} ms, p95 ${p95(updates).toFixed(2)} ms`);
  console.log(`chat-list render, ${ROOMS} rooms: one new message, style + layout after it, median ${median(updateLayouts).toFixed(2)} ms`);
  console.log(`chat-list render, ${ROOMS} rooms: one new message, total median ${updateTotal.toFixed(2)} ms (goal <= ${GOALS.updateMs} ms)${misplaced ? `, ${misplaced} of ${UPDATES} rooms NOT on top` : ''}`);
  console.log(`chat-list render, ${ROOMS} rooms: DOM nodes in the list, at most ${maxNodes} (goal < ${GOALS.domNodes})`);
  if (median(first) > GOALS.firstRenderMs || updateTotal > GOALS.updateMs || maxNodes >= GOALS.domNodes || misplaced > 0) process.exitCode = 1;
} finally {
  await browser.close();
  await web.close();
}
