#!/usr/bin/env node
// A large account: 5,000 joined rooms and about 100,000 events (seeded once
// by tools/homeserver/largeAccount.mjs and kept under .cache/bench). Measures
//   - the homeserver's first answer to the classic sync (the filter the client
//     uses) against simplified sliding sync (MSC4186) asking for the first 20
//     rooms of the list, time and bytes;
//   - in headless Chromium: first login through the screen to the first room
//     name, a warm start, frames dropped while the chat list scrolls, and the
//     JS heap after GC;
//   - the same first login with the client's sliding sync setting on: to the
//     first room name, to every room known, a warm start, and the heap.
// Prints one figure per line with its goal; each sliding warm start's trace
// (the page's homeserver requests and the client's steps, page clock) goes to
// stderr. LARGE_ONLY=sliding measures only the sliding figures (the classic
// first login alone takes minutes).
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { buildWeb } from '../tools/build-web.mjs';
import { precompressAssets, serveStatic } from '../tools/serve-static.mjs';
import { largeAccountHomeserver } from '../tools/homeserver/largeAccount.mjs';
import { heapAfterGc, markers } from './lib/startMarkers.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const CHROMIUM_PATH = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';
const CHROMIUM_ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'];
const ROOMS = Number(process.env.VEYRA_BENCH_LARGE_ROOMS ?? 5000);
const MiB = 1024 * 1024;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ONLY = process.env.LARGE_ONLY ?? '';
const SLIDING_SETTING = { key: 'veyra_sliding_sync', value: JSON.stringify({ enabled: true, refusedBy: null }) };

async function login(hsUrl, user) {
  const res = await fetch(`${hsUrl}/_matrix/client/v3/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ type: 'm.login.password', identifier: { type: 'm.id.user', user: user.username }, password: user.password }),
  });
  if (!res.ok) throw new Error(`login: ${res.status}`);
  return res.json();
}

async function timed(run) {
  const start = performance.now();
  const res = await run();
  const body = Buffer.from(await res.arrayBuffer());
  if (!res.ok) throw new Error(`${res.status} ${body.toString().slice(0, 200)}`);
  return { ms: performance.now() - start, bytes: body.length, json: JSON.parse(body.toString()) };
}

/** The first classic sync as the client asks for it (lazy-loaded members, 20 events per room). */
async function classicFirstSync(hsUrl, token) {
  const filter = JSON.stringify({ room: { timeline: { limit: 20 }, state: { lazy_load_members: true } } });
  return timed(() => fetch(`${hsUrl}/_matrix/client/v3/sync?filter=${encodeURIComponent(filter)}&timeout=0`, { headers: { Authorization: `Bearer ${token}` } }));
}

/** Simplified sliding sync: the 20 most recent rooms of the list, with what a row shows. */
async function slidingFirstPage(hsUrl, token) {
  const body = {
    lists: {
      all: {
        ranges: [[0, 19]],
        timeline_limit: 1,
        required_state: [['m.room.name', ''], ['m.room.avatar', ''], ['m.room.encryption', ''], ['m.room.member', '$ME']],
      },
    },
  };
  return timed(() =>
    fetch(`${hsUrl}/_matrix/client/unstable/org.matrix.simplified_msc3575/sync?timeout=0`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${token}`, 'content-type': 'application/json' },
      body: JSON.stringify(body),
    }),
  );
}

/** Scrolls the chat list down for `ms` and counts frames that took longer than 1.5 frame times. */
const scrollFrames = (ms) =>
  new Promise((resolveFrames) => {
    const list = document.querySelector('.vy-room-list');
    if (!list) throw new Error('no chat list');
    const deltas = [];
    let last = performance.now();
    const start = last;
    const frame = (now) => {
      deltas.push(now - last);
      last = now;
      list.scrollTop += 40;
      if (now - start < ms) requestAnimationFrame(frame);
      else resolveFrames({ frames: deltas.length, dropped: deltas.filter((d) => d > 25).length, worst: Math.max(...deltas) });
    };
    requestAnimationFrame(frame);
  });

const started = Date.now();
const { hs, user, seededNow, seedSeconds } = await largeAccountHomeserver({ rooms: ROOMS, onProgress: (n) => console.error(`seeded ${n} rooms`) });
const env = { ...process.env, VEYRA_HOMESERVER_URL: hs.url, VEYRA_HOMESERVER_SERVER_NAME: 'localhost' };
delete env.VEYRA_TEST_HOOKS;
const dist = await buildWeb({ env, out: join(root, '.cache/bench/large-account-dist'), quiet: true });
await precompressAssets(dist);
const web = await serveStatic({ dir: dist });
const browser = await chromium.launch({ executablePath: CHROMIUM_PATH, args: CHROMIUM_ARGS });

/**
 * Init script for the sliding warm starts: when the client is published (its
 * stores and crypto engine are ready) and when its sync reaches each state,
 * page clock.
 */
const startTrace = () => {
  window.__trace = { sync: {} };
  performance.setResourceTimingBufferSize(5000);
  let client;
  Object.defineProperty(window, '__veyraClient', {
    configurable: true,
    get: () => client,
    set: (value) => {
      client = value;
      window.__trace.clientAt ??= performance.now();
      value?.on?.('sync', (state) => (window.__trace.sync[state] ??= performance.now()));
    },
  });
};

/** Where a warm start's time went: the page's requests to the homeserver and the client's steps, page clock. */
const readTrace = () => {
  const pick = (test) => performance.getEntriesByType('resource').filter((entry) => test(entry.name));
  const span = (entry) => (entry ? `${entry.startTime.toFixed(0)}–${entry.responseEnd.toFixed(0)}` : '-');
  const sliding = pick((name) => name.includes('simplified_msc3575/sync'));
  const nav = performance.getEntriesByType('navigation')[0];
  const trace = window.__trace ?? { sync: {} };
  return [
    `dom ${nav ? nav.domContentLoadedEventEnd.toFixed(0) : '-'}`,
    `wasm ${span(pick((name) => name.endsWith('.wasm'))[0])}`,
    `versions ${span(pick((name) => name.endsWith('/_matrix/client/versions'))[0])}`,
    `pushrules ${span(pick((name) => name.includes('/pushrules/'))[0])}`,
    `client ${trace.clientAt?.toFixed(0) ?? '-'}`,
    `sliding#1 ${span(sliding[0])}`,
    `sliding#2 ${span(sliding[1])}`,
    `keys/query ${span(pick((name) => name.includes('/keys/query'))[0])}`,
    `prepared ${trace.sync.PREPARED?.toFixed(0) ?? '-'}`,
    `list ${window.__listUsableAt?.toFixed(0) ?? '-'}`,
  ].join(', ');
};

/** Signs in through the screen with sliding sync switched on; the first room name, every room known, warm starts and the heap. */
async function slidingLogin() {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, serviceWorkers: 'block', baseURL: web.url });
  await context.addInitScript(markers);
  await context.addInitScript(startTrace);
  const page = await context.newPage();
  // How many rooms the list holds, as the server counts them.
  const session = await login(hs.url, user);
  const rooms = (await slidingFirstPage(hs.url, session.access_token)).json.lists?.all?.count ?? ROOMS;
  let slidingRequests = 0;
  let classicRequests = 0;
  page.on('request', (request) => {
    if (request.method() === 'OPTIONS') return;
    const path = new URL(request.url()).pathname;
    if (path.endsWith('/org.matrix.simplified_msc3575/sync')) slidingRequests++;
    else if (path === '/_matrix/client/v3/sync') classicRequests++;
  });
  try {
    await page.goto('/login');
    await page.evaluate(({ key, value }) => {
      sessionStorage.setItem('bench-open-groups', '1');
      localStorage.setItem(key, value);
    }, SLIDING_SETTING);
    await page.getByLabel('Username or Email').fill(user.username);
    await page.getByLabel('Password', { exact: true }).fill(user.password);
    await page.getByRole('button', { name: 'Sign In' }).click();
    await page.waitForFunction(() => window.__firstRoomAt !== undefined, null, { timeout: 600_000 });
    const coldMs = await page.evaluate(() => window.__firstRoomAt - window.__signInAt);
    await page.waitForFunction((count) => (window.__veyraClient?.getRooms().length ?? 0) >= count, rooms, { timeout: 600_000, polling: 200 });
    const allRoomsMs = await page.evaluate(() => performance.now() - window.__signInAt);
    const coldRequests = { sliding: slidingRequests, classic: classicRequests };
    await page.waitForFunction(() => window.__veyraClient?.getSyncState() === 'SYNCING', null, { timeout: 600_000 });
    const heap = await heapAfterGc(page);

    const warm = [];
    for (let i = 0; i < 3; i++) {
      await page.reload();
      await page.waitForFunction(() => window.__listUsableAt !== undefined, null, { timeout: 300_000 });
      warm.push(await page.evaluate(() => window.__listUsableAt));
      // Wait for the first answer's request so the trace holds it.
      await page.waitForFunction(() => window.__trace?.sync.PREPARED !== undefined, null, { timeout: 300_000 });
      console.error(`sliding warm start ${i + 1}: ${await page.evaluate(readTrace)}`);
      await page.waitForFunction((count) => (window.__veyraClient?.getRooms().length ?? 0) >= count, rooms, { timeout: 300_000, polling: 200 });
    }
    return { rooms, coldMs, allRoomsMs, coldRequests, heap, warm };
  } finally {
    await context.close();
  }
}

function printSliding(result) {
  const { rooms, coldMs, allRoomsMs, coldRequests, heap, warm } = result;
  const via = `${coldRequests.sliding} sliding and ${coldRequests.classic} classic sync requests`;
  console.log(`large-account first login, Sign In to first room name (sliding sync): ${coldMs.toFixed(0)} ms (goal ≤ 2,000 ms; ${via})`);
  console.log(`large-account first login, Sign In to all ${rooms} rooms known (sliding sync): ${allRoomsMs.toFixed(0)} ms`);
  console.log(`large-account warm start to the messenger's own list (sliding sync, nothing cached but the list picture): ${median(warm).toFixed(0)} ms (median of ${warm.length}, min ${Math.min(...warm).toFixed(0)}, max ${Math.max(...warm).toFixed(0)}; goal ≤ 1,000 ms)`);
  console.log(`large-account JS heap after GC, ${rooms} rooms (sliding sync): ${(heap / MiB).toFixed(1)} MiB`);
}

try {
  if (ONLY === 'sliding') {
    printSliding(await slidingLogin());
    console.log(`large-account whole benchmark ${((Date.now() - started) / 1000).toFixed(0)} s (setup, not a figure of the client)`);
  } else {
    const classic = [];
    const sliding = [];
    for (let run = 0; run < 3; run++) {
      const session = await login(hs.url, user);
      classic.push(await classicFirstSync(hs.url, session.access_token));
      sliding.push(await slidingFirstPage(hs.url, session.access_token));
    }
    const joinedInClassic = Object.keys(classic[0].json.rooms?.join ?? {}).length;
    const listCount = sliding[0].json.lists?.all?.count ?? 0;

    const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, serviceWorkers: 'block', baseURL: web.url });
    await context.addInitScript(markers);
    const page = await context.newPage();
    await page.goto('/login');
    await page.evaluate(() => sessionStorage.setItem('bench-open-groups', '1'));
    await page.getByLabel('Username or Email').fill(user.username);
    await page.getByLabel('Password', { exact: true }).fill(user.password);
    await page.getByRole('button', { name: 'Sign In' }).click();
    await page.waitForFunction(() => window.__firstRoomAt !== undefined, null, { timeout: 600_000 });
    const coldMs = await page.evaluate(() => window.__firstRoomAt - window.__signInAt);
    await page.waitForFunction(() => window.__veyraClient?.getSyncState() === 'SYNCING', null, { timeout: 600_000 });
    await page.waitForTimeout(5000); // the sync store saves

    const warm = [];
    const warmUsable = [];
    for (let i = 0; i < 3; i++) {
      await page.reload();
      await page.waitForFunction(() => window.__firstRoomAt !== undefined && window.__listUsableAt !== undefined, null, { timeout: 300_000 });
      warm.push(await page.evaluate(() => window.__firstRoomAt));
      warmUsable.push(await page.evaluate(() => window.__listUsableAt));
      await page.waitForFunction(() => window.__veyraClient?.getSyncState() === 'SYNCING', null, { timeout: 300_000 });
      await page.waitForTimeout(2000);
    }
    const rooms = await page.evaluate(() => window.__veyraClient.getRooms().length);
    const scroll = await page.evaluate(scrollFrames, 3000);
    const heap = await heapAfterGc(page);
    await context.close();

    const s = (xs, f) => `${median(xs.map(f)).toFixed(0)}`;
    console.log(`large-account classic first sync (${ROOMS} rooms, ${joinedInClassic} in the answer): ${s(classic, (r) => r.ms)} ms, ${(median(classic.map((r) => r.bytes)) / MiB).toFixed(1)} MiB (median of 3; server side)`);
    console.log(`large-account sliding sync first 20 rooms of ${listCount}: ${s(sliding, (r) => r.ms)} ms, ${(median(sliding.map((r) => r.bytes)) / 1024).toFixed(1)} KB (median of 3; server side; goal for offering it: list in ≤ 2,000 ms where classic takes tens of seconds)`);
    console.log(`large-account first login, Sign In to first room name (classic sync): ${coldMs.toFixed(0)} ms`);
    console.log(`large-account warm start to first room name: ${median(warm).toFixed(0)} ms (median of ${warm.length}, min ${Math.min(...warm).toFixed(0)}, max ${Math.max(...warm).toFixed(0)}; goal ≤ 1,000 ms)`);
    console.log(`large-account warm start to the messenger's own list (rows can be chosen): ${median(warmUsable).toFixed(0)} ms (median of ${warmUsable.length})`);
    console.log(`large-account chat list scroll, 3 s: ${scroll.dropped} of ${scroll.frames} frames over 25 ms, worst ${scroll.worst.toFixed(0)} ms (goal: none dropped)`);
    console.log(`large-account JS heap after GC, ${rooms} rooms: ${(heap / MiB).toFixed(1)} MiB`);
    printSliding(await slidingLogin());
    console.log(`large-account seeding: ${seededNow ? `${seedSeconds.toFixed(0)} s (this run)` : 'cached'}; whole benchmark ${((Date.now() - started) / 1000).toFixed(0)} s (setup, not a figure of the client)`);
  }
} finally {
  await browser.close();
  await web.close();
  await hs.stop();
}
