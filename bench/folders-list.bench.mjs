#!/usr/bin/env node
// The folders sidebar in headless Chromium: 2,000 rooms built through the
// Matrix library's own room model, 10 × 10 × 10 folders, one of them holding
// 500 chats and open. Times the first render of the sidebar (render and
// commit, then style and layout) and counts the DOM nodes it holds. The page
// is a production build of src/app/widgets/chat-sidebar/testing/foldersBench.tsx.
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
const GOALS = { renderMs: 50, domNodes: 400 };
const out = join(root, '.cache/bench/folders-list');
const entry = 'src/app/widgets/chat-sidebar/testing/foldersBench.tsx';

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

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
  const views = [];
  const allOpen = [];
  let setupMs = 0;
  let rows = 0;
  for (let load = 0; load < LOADS; load++) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    const page = await context.newPage();
    await page.goto(`${web.url}/index.html`);
    await page.waitForFunction(() => !!window.__foldersBench);
    setupMs = await page.evaluate(([n, k]) => window.__foldersBench.setup(n, k), [ROOMS, IN_FOLDER]);
    await page.evaluate(() => new Promise((r) => setTimeout(r, 50)));
    views.push(await page.evaluate(() => window.__foldersBench.buildView(false)));
    allOpen.push(await page.evaluate(() => window.__foldersBench.buildView(true)));
    const result = await page.evaluate(() => window.__foldersBench.renderSidebar());
    renders.push(result.renderMs);
    layouts.push(result.layoutMs);
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
    rows = result.rows;
    nodes.push(await page.evaluate(() => window.__foldersBench.domNodes()));
    await context.close();
  }
  console.log(`folders list, ${ROOMS} rooms, a folder of ${IN_FOLDER} chats open: building the rooms in the page took ${setupMs.toFixed(0)} ms (not measured below)`);
  console.log(`folders list, 1110 folders and ${ROOMS} chats: build the folder view in the page, the big folder open (${views[0].rows} rows), median ${median(views.map((v) => v.ms)).toFixed(2)} ms; every folder open (${allOpen[0].rows} rows), median ${median(allOpen.map((v) => v.ms)).toFixed(2)} ms (goal <= 20 ms)`);
  console.log(`folders list, a folder of ${IN_FOLDER} chats open: first render (script: render + commit), median ${median(renders).toFixed(1)} ms of ${LOADS} loads (goal <= ${GOALS.renderMs} ms)`);
  console.log(`folders list, a folder of ${IN_FOLDER} chats open: first render style + layout, median ${median(layouts).toFixed(1)} ms`);
  console.log(`folders list, a folder of ${IN_FOLDER} chats open: ${rows} rows drawn, DOM nodes in the sidebar at most ${Math.max(...nodes)} (goal < ${GOALS.domNodes})`);
  if (median(renders) > GOALS.renderMs || Math.max(...nodes) >= GOALS.domNodes) process.exitCode = 1;
} finally {
  await browser.close();
  await web.close();
}
