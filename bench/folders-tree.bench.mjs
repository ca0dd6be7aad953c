#!/usr/bin/env node
// Folders in headless Chromium: 2,000 rooms built through the Matrix
// library's own room model and a tree of 10 × 10 × 10 folders (1,110), one
// of them holding 500 chats. Times building the folder view the sidebar draws
// (index, then rows with the rooms of open folders ordered by activity),
// moving one chat between folders through the store with the account-data
// saver listening, and the first render of the folders sidebar with the
// folder of 500 chats open. The page is a production build of
// src/app/widgets/chat-sidebar/testing/foldersBench.tsx.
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
const IN_FOLDER = 500;
const LOADS = 5;
const BUILDS = 10;
const MOVE_BATCHES = 30;
const GOALS = { buildMs: 20, moveMs: 4, renderMs: 50, domNodes: 400 };
const out = join(root, '.cache/bench/folders-tree');
const entry = 'src/app/widgets/chat-sidebar/testing/foldersBench.tsx';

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
  const renders = [];
  const layouts = [];
  const nodes = [];
  const allOpen = [];
  const bigOpen = [];
  let moves = [];
  let setupMs = 0;
  let rows = { all: 0, big: 0, drawn: 0 };
  for (let load = 0; load < LOADS; load++) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    const page = await context.newPage();
    await page.goto(`${web.url}/index.html`);
    await page.waitForFunction(() => !!window.__foldersBench);
    setupMs = await page.evaluate(([n, k]) => window.__foldersBench.setup(n, k), [ROOMS, IN_FOLDER]);
    await page.evaluate(() => new Promise((r) => setTimeout(r, 50)));

    // The first render of a fresh page comes first, before anything else warmed it up.
    const result = await page.evaluate(() => window.__foldersBench.renderSidebar());
    renders.push(result.renderMs);
    layouts.push(result.layoutMs);
    rows.drawn = result.rows;
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
    nodes.push(await page.evaluate(() => window.__foldersBench.domNodes()));

    if (load === 0) {
      for (let n = 0; n < BUILDS; n++) {
        const all = await page.evaluate(() => window.__foldersBench.buildView(true));
        const big = await page.evaluate(() => window.__foldersBench.buildView(false));
        allOpen.push(all.ms);
        bigOpen.push(big.ms);
        rows = { ...rows, all: all.rows, big: big.rows };
      }
      moves = await page.evaluate((n) => window.__foldersBench.moveChats(n), MOVE_BATCHES);
    }
    await context.close();
  }

  console.log(`folders, 1110 folders (10x10x10) and ${ROOMS} chats: building the rooms in the page took ${setupMs.toFixed(0)} ms (not measured below)`);
  console.log(`folders, 1110 folders and ${ROOMS} chats: build the folder view, every folder open (${rows.all} rows), median ${median(allOpen).toFixed(2)} ms of ${BUILDS} (goal <= ${GOALS.buildMs} ms)`);
  console.log(`folders, 1110 folders and ${ROOMS} chats: build the folder view, one folder of ${IN_FOLDER} chats open (${rows.big} rows), median ${median(bigOpen).toFixed(2)} ms`);
  console.log(`folders, 1110 folders and ${ROOMS} chats: move one chat between folders (store + saver), median ${median(moves).toFixed(3)} ms, p95 ${p95(moves).toFixed(3)} ms (${moves.length} batches of 10) (goal <= ${GOALS.moveMs} ms)`);
  console.log(`folders sidebar, a folder of ${IN_FOLDER} chats open: first render (script: render + commit), median ${median(renders).toFixed(1)} ms of ${LOADS} loads (goal <= ${GOALS.renderMs} ms)`);
  console.log(`folders sidebar, a folder of ${IN_FOLDER} chats open: first render style + layout, median ${median(layouts).toFixed(1)} ms`);
  console.log(`folders sidebar, a folder of ${IN_FOLDER} chats open: ${rows.drawn} rows drawn, DOM nodes at most ${Math.max(...nodes)} (goal < ${GOALS.domNodes})`);
  const failed = median(allOpen) > GOALS.buildMs || median(moves) > GOALS.moveMs || median(renders) > GOALS.renderMs || Math.max(...nodes) >= GOALS.domNodes;
  if (failed) process.exitCode = 1;
} finally {
  await browser.close();
  await web.close();
}
