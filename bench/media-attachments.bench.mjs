#!/usr/bin/env node
// Attachments in headless Chromium, on a production build of
// src/app/widgets/message-bubble/testing/mediaBench.tsx:
// - encrypting a 50 MB file for an encrypted room (AES-256-CTR and SHA-256
//   through Web Crypto), and encrypting plus uploading it through the Matrix
//   library to a loopback stand-in of the media repository;
// - the real timeline of 200 picture messages (half of them encrypted)
//   scrolled from the newest to the oldest: the live blob URLs must follow
//   the rows drawn (plus the small pool of recently drawn pictures), not the
//   pictures seen.
// Prints one figure per line.
import { createServer } from 'node:http';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serveStatic } from '../tools/serve-static.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const CHROMIUM_PATH = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';
const CHROMIUM_ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic', '--enable-precise-memory-info'];
const FILE_MB = 50;
const RUNS = 5;
const PICTURES = 200;
/** Blob URLs kept for pictures no longer drawn (IDLE_MEDIA_LIMIT of the media cache). */
const IDLE_POOL = 32;
const GOALS = { encryptMBps: 50 };
const out = join(root, '.cache/bench/media-attachments');
const entry = 'src/app/widgets/message-bubble/testing/mediaBench.tsx';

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

/** A loopback stand-in of POST /_matrix/media/v3/upload: reads the whole body, answers an MXC URI. */
function startUploadServer() {
  let n = 0;
  const server = createServer((req, res) => {
    const cors = { 'Access-Control-Allow-Origin': '*', 'Access-Control-Allow-Headers': 'Authorization, Content-Type', 'Access-Control-Allow-Methods': 'POST, OPTIONS' };
    if (req.method === 'OPTIONS') return void res.writeHead(204, cors).end();
    if (req.method !== 'POST' || !req.url?.startsWith('/_matrix/media/v3/upload')) return void res.writeHead(404, cors).end('{}');
    let bytes = 0;
    req.on('data', (chunk) => (bytes += chunk.length));
    req.on('end', () => res.writeHead(200, { ...cors, 'Content-Type': 'application/json' }).end(JSON.stringify({ content_uri: `mxc://localhost/upload${++n}`, bytes })));
  });
  return new Promise((resolveServer) => server.listen(0, '127.0.0.1', () => resolveServer({ url: `http://127.0.0.1:${server.address().port}`, close: () => new Promise((r) => server.close(r)) })));
}

mkdirSync(out, { recursive: true });
await buildPage();
const web = await serveStatic({ dir: out });
const upload = await startUploadServer();
const browser = await chromium.launch({ executablePath: CHROMIUM_PATH, args: CHROMIUM_ARGS });

try {
  // Encryption, then encryption and upload.
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(`${web.url}/index.html`);
  await page.waitForFunction(() => !!window.__mediaBench);
  await page.evaluate(() => window.__mediaBench.encrypt(4));
  const encryptMs = [];
  for (let i = 0; i < RUNS; i++) encryptMs.push((await page.evaluate((mb) => window.__mediaBench.encrypt(mb), FILE_MB)).ms);
  const both = [];
  for (let i = 0; i < 3; i++) both.push(await page.evaluate(([mb, base]) => window.__mediaBench.encryptAndUpload(mb, base), [FILE_MB, upload.url]));
  await context.close();
  const mbps = FILE_MB / (median(encryptMs) / 1000);
  const totalMs = median(both.map((r) => r.encryptMs + r.uploadMs));
  console.log(`media: encrypt a ${FILE_MB} MB attachment (AES-CTR + SHA-256), median ${median(encryptMs).toFixed(0)} ms = ${mbps.toFixed(0)} MB/s (goal >= ${GOALS.encryptMBps} MB/s)`);
  console.log(`media: encrypt and upload a ${FILE_MB} MB attachment to a loopback media repository, median ${totalMs.toFixed(0)} ms = ${(FILE_MB / (totalMs / 1000)).toFixed(0)} MB/s (upload alone ${median(both.map((r) => r.uploadMs)).toFixed(0)} ms)`);

  // Scrolling through 200 pictures.
  const scrollContext = await browser.newContext({ viewport: { width: 1000, height: 900 } });
  const scrollPage = await scrollContext.newPage();
  await scrollPage.goto(`${web.url}/index.html`);
  await scrollPage.waitForFunction(() => !!window.__mediaBench);
  await scrollPage.evaluate((n) => window.__mediaBench.setupScroll(n), PICTURES);
  await scrollPage.waitForFunction(() => window.__mediaBench.stats().rows > 0 && window.__mediaBench.stats().loading === 0, null, { timeout: 60_000 });
  let maxLive = 0;
  let maxRows = 0;
  let worstExcess = -Infinity;
  for (let step = 0; step < 400; step++) {
    const top = await scrollPage.evaluate(() => window.__mediaBench.scrollUp(400));
    // Let the rows drawn load their pictures before counting.
    await scrollPage.waitForFunction(() => window.__mediaBench.stats().loading === 0, null, { timeout: 30_000 }).catch(() => undefined);
    const s = await scrollPage.evaluate(() => window.__mediaBench.stats());
    maxLive = Math.max(maxLive, s.live);
    maxRows = Math.max(maxRows, s.rows);
    worstExcess = Math.max(worstExcess, s.live - s.rows);
    if (top) break;
  }
  await scrollPage.evaluate(() => new Promise((r) => setTimeout(r, 50)));
  const end = await scrollPage.evaluate(() => window.__mediaBench.stats());
  await scrollContext.close();
  const bounded = worstExcess <= IDLE_POOL;
  console.log(`media: scrolling ${PICTURES} pictures (half encrypted), ${end.made} blob URLs made: at most ${maxLive} live at once with at most ${maxRows} rows drawn (goal: live <= rows drawn + ${IDLE_POOL} kept for a quick way back; worst ${worstExcess >= 0 ? '+' : ''}${worstExcess})`);
  console.log(`media: after scrolling ${PICTURES} pictures, ${end.live} blob URLs live, JS heap ${(end.heapBytes / 1024 / 1024).toFixed(1)} MB`);
  if (mbps < GOALS.encryptMBps || !bounded) process.exitCode = 1;
} finally {
  await browser.close();
  await web.close();
  await upload.close();
}
