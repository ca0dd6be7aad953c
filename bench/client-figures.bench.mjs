#!/usr/bin/env node
// The start-up, memory and byte figures of the messenger in headless Chromium
// against a Synapse holding an account with 200 groups and a room of 1,000
// messages (seeded once, kept under .cache/bench/figures-hs):
//   - cold login: "Sign In" clicked → first room name visible (fresh profile);
//   - the same with 300 ms added each way by the recording proxy;
//   - warm start: reload with the stored session → first room name visible;
//   - the JS heap after GC with the list settled and with the big room open;
//   - the renderer's PSS;
//   - script and wasm bytes fetched after login (as sent: brotli where served so);
//   - the heap's growth per 1,000 incoming messages with one room open;
//   - the five largest holders of the heap (by constructor, from a heap snapshot).
// Prints one figure per line with its goal.
// FIGURES_ONLY=start runs only the start-up figures (cold, slow and warm);
// FIGURES_ONLY=heap signs in once and runs only the heap figures;
// FIGURES_SLIDING=1 runs the client with sliding sync switched on;
// FIGURES_TRACE=1 also prints the requests and long tasks of the last cold,
// slow and warm start (in ms after "Sign In", or after the reload), to see
// which waits for which, and keeps the CPU profiles of the last warm start and
// of the last slow login in .cache/bench/warm-start.cpuprofile and
// slow-login.cpuprofile.
// FIGURES_HS_DIR and FIGURES_DIST_DIR put the seeded homeserver and the build
// elsewhere (for runs side by side).
// FIGURES_SNAPSHOT=1 keeps the heap snapshots with the list settled and with
// the big room open in .cache/bench/heap-list.heapsnapshot and
// heap-room.heapsnapshot (open them in DevTools' Memory tab); FIGURES_GROWTH=0
// leaves out the heap's growth with incoming messages (quicker heap runs).
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { buildWeb } from '../tools/build-web.mjs';
import { precompressAssets, serveStatic } from '../tools/serve-static.mjs';
import { registerUser, startHomeserver } from '../tools/homeserver/homeserver.mjs';
import { startRecordingProxy } from '../tools/recording-proxy/recordingProxy.mjs';
import { heapAfterGc, markers } from './lib/startMarkers.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const CHROMIUM_PATH = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';
const CHROMIUM_ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic', '--enable-precise-memory-info'];
const GROUPS = 200;
const BIG_ROOM_MESSAGES = 1000;
const RUNS = 5;
const START_ONLY = process.env.FIGURES_ONLY === 'start';
const HEAP_ONLY = process.env.FIGURES_ONLY === 'heap';
const TRACE = process.env.FIGURES_TRACE === '1';
const SLIDING = process.env.FIGURES_SLIDING === '1';
const SNAPSHOT = process.env.FIGURES_SNAPSHOT === '1';
const GROWTH = process.env.FIGURES_GROWTH !== '0';
const INCOMING = 2000;
const SEED_FORMAT = 1;
// Two runs side by side need their own homeserver folder and build (Synapse's database takes one server).
const hsDir = process.env.FIGURES_HS_DIR ? resolve(process.env.FIGURES_HS_DIR) : join(root, '.cache/bench/figures-hs');
const distDir = process.env.FIGURES_DIST_DIR ? resolve(process.env.FIGURES_DIST_DIR) : join(root, '.cache/bench/client-figures-dist');
const MiB = 1024 * 1024;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const spread = (xs, unit = 'ms', digits = 0) => `${median(xs).toFixed(digits)} ${unit} (median of ${xs.length}, min ${Math.min(...xs).toFixed(digits)}, max ${Math.max(...xs).toFixed(digits)})`;

async function api(hsUrl, token, method, path, body) {
  for (let attempt = 0; ; attempt++) {
    const res = await fetch(`${hsUrl}/_matrix/client/v3${path}`, {
      method,
      headers: { Authorization: `Bearer ${token}`, 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await res.json().catch(() => ({}));
    if (res.ok) return json;
    if (res.status === 429 && attempt < 20) {
      await new Promise((r) => setTimeout(r, json.retry_after_ms ?? 1000));
      continue;
    }
    throw new Error(`${method} ${path}: ${res.status} ${JSON.stringify(json)}`);
  }
}

async function pool(count, workers, work) {
  let next = 0;
  await Promise.all(Array.from({ length: workers }, async () => {
    for (let i = next++; i < count; i = next++) await work(i);
  }));
}

async function seed(hs) {
  const user = await registerUser(hs, { username: 'figures', password: 'figures-password', displayname: 'Figures' });
  const peer = await registerUser(hs, { username: 'figurespeer', password: 'peer-password', displayname: 'Peer' });
  const groups = [];
  await pool(GROUPS, 4, async (i) => {
    const { room_id: roomId } = await api(hs.url, user.accessToken, 'POST', '/createRoom', { preset: 'private_chat', name: `Group ${String(i).padStart(3, '0')}`, invite: [peer.userId] });
    await api(hs.url, peer.accessToken, 'POST', `/join/${encodeURIComponent(roomId)}`, {});
    for (let m = 0; m < 2; m++) await api(hs.url, user.accessToken, 'PUT', `/rooms/${encodeURIComponent(roomId)}/send/m.room.message/g${i}-${m}`, { msgtype: 'm.text', body: `hello ${m} in group ${i}` });
    groups[i] = roomId;
  });
  const { room_id: bigRoom } = await api(hs.url, user.accessToken, 'POST', '/createRoom', { preset: 'private_chat', name: 'Big room', invite: [peer.userId] });
  await api(hs.url, peer.accessToken, 'POST', `/join/${encodeURIComponent(bigRoom)}`, {});
  // In order: one sender at a time.
  for (let m = 0; m < BIG_ROOM_MESSAGES; m++) {
    const from = m % 2 ? peer : user;
    await api(hs.url, from.accessToken, 'PUT', `/rooms/${encodeURIComponent(bigRoom)}/send/m.room.message/b${m}`, { msgtype: 'm.text', body: `message ${m} of the big room, with a little text to make it a realistic line` });
  }
  const strip = (u) => ({ userId: u.userId, username: u.username, password: u.password, accessToken: u.accessToken });
  return { format: SEED_FORMAT, user: strip(user), peer: strip(peer), groups, bigRoom };
}

async function figuresHomeserver() {
  const marker = join(hsDir, 'seeded.json');
  let seeded = existsSync(marker) ? JSON.parse(readFileSync(marker, 'utf8')) : null;
  if (seeded?.format !== SEED_FORMAT) seeded = null;
  const hs = await startHomeserver({ port: 0, dataDir: hsDir, fresh: !seeded });
  if (!seeded) {
    seeded = await seed(hs);
    writeFileSync(marker, JSON.stringify(seeded));
  }
  return { hs, ...seeded };
}

async function rendererPss(browser) {
  const cdp = await browser.newBrowserCDPSession();
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  await cdp.detach();
  let total = 0;
  for (const p of processInfo.filter((p) => p.type === 'renderer')) {
    try {
      const rollup = readFileSync(`/proc/${p.id}/smaps_rollup`, 'utf8');
      total += Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0) * 1024;
    } catch {
      // Gone meanwhile.
    }
  }
  return total;
}

async function heapSnapshot(page, keepAs) {
  const cdp = await page.context().newCDPSession(page);
  const chunks = [];
  cdp.on('HeapProfiler.addHeapSnapshotChunk', ({ chunk }) => chunks.push(chunk));
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.send('HeapProfiler.takeHeapSnapshot', { reportProgress: false });
  await cdp.detach();
  const text = chunks.join('');
  if (SNAPSHOT && keepAs) writeFileSync(join(root, `.cache/bench/${keepAs}.heapsnapshot`), text);
  return JSON.parse(text);
}

/** The value of `expression` in the page, evaluated through the DevTools protocol alone (no injected script). */
async function inPage(page, expression) {
  const cdp = await page.context().newCDPSession(page);
  try {
    const { result, exceptionDetails } = await cdp.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
    return result.value;
  } finally {
    await cdp.detach();
  }
}

/** Waits until `condition` (an expression) holds in the page, polling inside it. */
async function untilInPage(page, condition, timeoutMs = 120_000) {
  const held = await inPage(
    page,
    `new Promise((resolve) => { const start = Date.now(); const check = () => { let ok = false; try { ok = !!(${condition}); } catch {} if (ok || Date.now() - start > ${timeoutMs}) resolve(ok); else setTimeout(check, 100); }; check(); })`,
  );
  if (held !== true) throw new Error(`Timed out waiting for ${condition}`);
}

/** The five constructors whose objects take most of the heap (self sizes), from a heap snapshot. */
async function topHolders(page) {
  const snapshot = await heapSnapshot(page, 'heap-list');
  const meta = snapshot.snapshot.meta;
  const fields = meta.node_fields;
  const width = fields.length;
  const [typeAt, nameAt, sizeAt] = ['type', 'name', 'self_size'].map((f) => fields.indexOf(f));
  const types = meta.node_types[typeAt];
  const totals = new Map();
  const nodes = snapshot.nodes;
  const GROUPS_BY_TYPE = { closure: '(closures)', array: '(arrays)', string: '(strings)', 'concatenated string': '(strings)', 'sliced string': '(strings)', number: '(numbers)', regexp: '(regexps)', bigint: '(numbers)' };
  for (let i = 0; i < nodes.length; i += width) {
    const type = types[nodes[i + typeAt]];
    // Compiled code, hidden and native nodes are not what the page's data holds.
    if (type !== 'object' && !(type in GROUPS_BY_TYPE)) continue;
    const name = type === 'object' ? snapshot.strings[nodes[i + nameAt]] : GROUPS_BY_TYPE[type];
    const entry = totals.get(name) ?? { size: 0, count: 0 };
    entry.size += nodes[i + sizeAt];
    entry.count += 1;
    totals.set(name, entry);
  }
  return [...totals.entries()].sort((a, b) => b[1].size - a[1].size).slice(0, 5);
}

async function newPage(browser, webUrl) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, serviceWorkers: 'block', baseURL: webUrl });
  await context.addInitScript(markers);
  // Sliding sync switched on for this device before the first start.
  if (SLIDING) await context.addInitScript(() => localStorage.getItem('veyra_sliding_sync') ?? localStorage.setItem('veyra_sliding_sync', JSON.stringify({ enabled: true, refusedBy: null })));
  if (TRACE) await context.addInitScript(longTasks);
  return { context, page: await context.newPage() };
}

async function signInThroughScreen(page, user) {
  await page.goto('/login');
  await page.evaluate(() => sessionStorage.setItem('bench-open-groups', '1'));
  await page.getByLabel('Username or Email').fill(user.username);
  // Typed as a person types it (the screen prepares the login while the password is typed); the clock starts at the click.
  await page.getByLabel('Password', { exact: true }).pressSequentially(user.password, { delay: 50 });
  await page.getByRole('button', { name: 'Sign In' }).click();
  await page.waitForFunction(() => window.__firstRoomAt !== undefined, null, { timeout: 120_000 }).catch(async (error) => {
    // What the page showed instead, for whoever reads the failure.
    await page.screenshot({ path: join(root, '.cache/bench/client-figures-failure.png') }).catch(() => undefined);
    throw error;
  });
  return page.evaluate(() => window.__firstRoomAt - window.__signInAt);
}

/** Long tasks of the page, kept for the trace. */
const longTasks = () => {
  performance.setResourceTimingBufferSize(5000);
  window.__longTasks = [];
  new PerformanceObserver((list) => window.__longTasks.push(...list.getEntries().map((e) => ({ start: e.startTime, duration: e.duration })))).observe({ type: 'longtask', buffered: true });
};

/**
 * In ms after "Sign In" (after the navigation's start for a reload): the
 * page's requests (start → first byte → end; the homeserver's by path), its
 * long tasks, and when the first room name appeared.
 */
async function startTrace(page, since = null) {
  const { zero, origin, firstRoomAt, listUsableAt, entries, tasks } = await page.evaluate(() => ({
    zero: window.__signInAt ?? 0,
    origin: performance.timeOrigin,
    firstRoomAt: window.__firstRoomAt,
    listUsableAt: window.__listUsableAt,
    entries: performance.getEntriesByType('resource').map((e) => ({ name: e.name, start: e.startTime, first: e.responseStart, end: e.responseEnd })),
    tasks: window.__longTasks ?? [],
  }));
  const line = (at, text) => ({ at, text: `  +${String(Math.round(at - zero)).padStart(5)} ${text}` });
  const label = (name) => {
    const url = new URL(name);
    return url.pathname.startsWith('/_matrix/') ? url.pathname : url.pathname.split('/').pop();
  };
  return [
    ...entries.filter((e) => e.start >= zero).map((e) => line(e.start, `${label(e.name)} (first byte +${Math.round(e.first - e.start)}, end +${Math.round(e.end - e.start)} ms)`)),
    ...tasks.filter((t) => t.start >= zero).map((t) => line(t.start, `long task ${Math.round(t.duration)} ms`)),
    // What reached the homeserver (through the proxy, before its added latency): the CORS checks, which the
    // page's resource timing folds into the request, and the syncs (a refused one is the warm-up of the first's check).
    ...(since === null
      ? []
      : proxy.records
          .slice(since)
          .filter((r) => r.at - origin >= zero && (r.method === 'OPTIONS' || r.path.startsWith('/_matrix/client/v3/sync')))
          .map((r) => line(r.at - origin, `proxy: ${r.method} ${r.path.split('?')[0]} → ${r.status || 'pending'}`))),
    line(firstRoomAt, 'first room name'),
    ...(listUsableAt !== undefined ? [line(listUsableAt, "the messenger's own list")] : []),
  ]
    .sort((a, b) => a.at - b.at)
    .map((l) => l.text);
}

const settled = (page) =>
  page.waitForFunction(() => window.__veyraClient?.getSyncState() === 'SYNCING', null, { timeout: 120_000 }).then(() => page.waitForTimeout(3000));

const { hs, user, peer, groups, bigRoom } = await figuresHomeserver();
const proxy = await startRecordingProxy({ target: hs.url });
const env = { ...process.env, VEYRA_HOMESERVER_URL: proxy.url, VEYRA_HOMESERVER_SERVER_NAME: 'localhost' };
delete env.VEYRA_TEST_HOOKS;
const dist = await buildWeb({ env, out: distDir, quiet: true });
await precompressAssets(dist);
const web = await serveStatic({ dir: dist });
const browser = await chromium.launch({ executablePath: CHROMIUM_PATH, args: CHROMIUM_ARGS });

try {
  const cold = [];
  const slow = [];
  const warm = [];
  const warmUsable = [];
  const traces = {};
  let afterLogin = null;
  let reloadBytes = null;
  let heapList = 0;
  let heapRoom = 0;
  let pss = 0;
  let holders = [];
  let growth = null;
  let growthWarm = null;

  for (let run = 0; run < (HEAP_ONLY ? 1 : 3); run++) {
    const { context, page } = await newPage(browser, web.url);
    let bytes = { script: 0, wasm: 0, other: 0 };
    let counting = false;
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    const types = new Map();
    cdp.on('Network.responseReceived', ({ requestId, type, response }) => types.set(requestId, response.mimeType === 'application/wasm' ? 'wasm' : type));
    cdp.on('Network.loadingFinished', ({ requestId, encodedDataLength }) => {
      if (!counting) return;
      const type = types.get(requestId);
      bytes[type === 'Script' ? 'script' : type === 'wasm' ? 'wasm' : 'other'] += encodedDataLength;
    });
    await page.goto('/login');
    await page.getByRole('button', { name: 'Sign In' }).waitFor();
    counting = true;
    const coldSince = proxy.records.length;
    cold.push(await signInThroughScreen(page, user));
    if (TRACE) traces.cold = await startTrace(page, coldSince);
    await settled(page);
    counting = false;
    if (run === 0) afterLogin = bytes;

    if (run === 0 && START_ONLY) {
      for (let i = 0; i < RUNS; i++) {
        // The last reload's CPU profile, for a look at where a warm start spends its time.
        const profiler = TRACE && i === RUNS - 1 ? await context.newCDPSession(page) : null;
        if (profiler) {
          await profiler.send('Profiler.enable');
          await profiler.send('Profiler.setSamplingInterval', { interval: 200 });
          await profiler.send('Profiler.start');
        }
        await page.reload();
        await page.waitForFunction(() => window.__firstRoomAt !== undefined && window.__listUsableAt !== undefined, null, { timeout: 60_000 });
        warm.push(await page.evaluate(() => window.__firstRoomAt));
        warmUsable.push(await page.evaluate(() => window.__listUsableAt));
        if (TRACE) traces.warm = await startTrace(page);
        if (profiler) {
          const { profile } = await profiler.send('Profiler.stop');
          writeFileSync(join(root, '.cache/bench/warm-start.cpuprofile'), JSON.stringify(profile));
          await profiler.detach();
        }
        await settled(page);
      }
    } else if (run === 0) {
      for (let i = 0; i < RUNS; i++) {
        if (i === 0) {
          bytes = { script: 0, wasm: 0, other: 0 };
          counting = true;
        }
        await page.reload();
        await page.waitForFunction(() => window.__firstRoomAt !== undefined && window.__listUsableAt !== undefined, null, { timeout: 60_000 });
        warm.push(await page.evaluate(() => window.__firstRoomAt));
        warmUsable.push(await page.evaluate(() => window.__listUsableAt));
        await settled(page);
        if (i === 0) {
          counting = false;
          reloadBytes = bytes;
        }
      }
      // The heap figures come from a load that Playwright's own waits and
      // locators have not touched: each puts its injected script (about
      // 0.3 MiB) into the page's heap, which would count as the client's.
      await page.reload();
      await untilInPage(page, "window.__veyraClient?.getSyncState() === 'SYNCING'");
      await new Promise((resolve) => setTimeout(resolve, 3000));
      heapList = await heapAfterGc(page);
      pss = await rendererPss(browser);
      holders = await topHolders(page);

      // The big room, opened as a user does (a click on its row).
      if (!(await inPage(page, "(() => { const name = [...document.querySelectorAll('.vy-room-row__name')].find((n) => n.textContent.trim() === 'Big room'); name?.click(); return !!name; })()"))) {
        throw new Error('The big room is not in the list');
      }
      await untilInPage(page, `document.querySelector('[data-testid="timeline"]') !== null`, 60_000);
      await new Promise((resolve) => setTimeout(resolve, 3000));
      heapRoom = await heapAfterGc(page);
      if (SNAPSHOT) await heapSnapshot(page, 'heap-room');

      // A client left running: incoming messages, one in five in another room.
      // The first batch also holds what the engine compiles for code that
      // turns hot (about 2 MiB, once); the second shows what stays per message.
      const incoming = async (batch) => {
        await pool(INCOMING, 2, async (i) => {
          const roomId = i % 5 === 4 ? groups[i % groups.length] : bigRoom;
          await api(hs.url, peer.accessToken, 'PUT', `/rooms/${encodeURIComponent(roomId)}/send/m.room.message/in${Date.now()}-${batch}-${i}`, { msgtype: 'm.text', body: `incoming ${batch}-${i}` });
        });
        const last = JSON.stringify(`incoming ${batch}-${INCOMING - 2}`);
        await untilInPage(page, `window.__veyraClient?.getRoom?.(${JSON.stringify(bigRoom)})?.getLiveTimeline().getEvents().some((e) => e.getContent().body === ${last})`).catch(() => undefined);
        await new Promise((resolve) => setTimeout(resolve, 3000));
      };
      if (GROWTH) {
        const before = await heapAfterGc(page);
        await incoming(0);
        const after = await heapAfterGc(page);
        growth = ((after - before) / MiB) * (1000 / INCOMING);
        await incoming(1);
        growthWarm = ((await heapAfterGc(page) - after) / MiB) * (1000 / INCOMING);
      }
    }
    await context.close();
  }

  // 300 ms each way.
  proxy.setFault({ mode: 'latency', ms: 300 });
  for (let run = 0; run < (HEAP_ONLY ? 0 : 3); run++) {
    const { context, page } = await newPage(browser, web.url);
    // The last slow login's CPU profile, for a look at what runs between the sync's answer and the first room name.
    const profiler = TRACE && run === 2 ? await context.newCDPSession(page) : null;
    if (profiler) {
      await profiler.send('Profiler.enable');
      await profiler.send('Profiler.setSamplingInterval', { interval: 200 });
      await profiler.send('Profiler.start');
    }
    const slowSince = proxy.records.length;
    slow.push(await signInThroughScreen(page, user));
    if (TRACE) traces.slow = await startTrace(page, slowSince);
    if (profiler) {
      const { profile } = await profiler.send('Profiler.stop');
      writeFileSync(join(root, '.cache/bench/slow-login.cpuprofile'), JSON.stringify(profile));
      await profiler.detach();
    }
    await context.close();
  }
  proxy.clearFault();

  const kb = (n) => `${(n / 1024).toFixed(0)} KB`;
  console.log(`client-figures warm start, stored session to first room name (${GROUPS} groups): ${spread(warm)} (goal ≤ 300 ms)`);
  console.log(`client-figures warm start, stored session to the messenger's own list (rows can be chosen): ${spread(warmUsable)} (goal: before the crypto engine and the first sync finish)`);
  console.log(`client-figures cold login, Sign In to first room name (${GROUPS} groups): ${spread(cold)} (goal: ahead of the peer's, same time as before ≈ 0.98× of it)`);
  if (!HEAP_ONLY) console.log(`client-figures cold login with 300 ms added each way: ${spread(slow)} (goal ≤ 3000 ms)`);
  if (TRACE) for (const [name, lines] of Object.entries(traces)) console.log(`client-figures trace of the last ${name} start:\n${lines.join('\n')}`);
  if (!START_ONLY) {
    console.log(`client-figures JS heap after GC, list settled: ${(heapList / MiB).toFixed(1)} MiB (goal ≤ 5 MiB; first milestone ≤ 8 MiB)`);
    console.log(`client-figures JS heap after GC, ${BIG_ROOM_MESSAGES}-message room open: ${(heapRoom / MiB).toFixed(1)} MiB (goal ≤ 6 MiB; first milestone ≤ 10 MiB)`);
    if (GROWTH) {
      console.log(`client-figures heap growth with one room open: ${growth.toFixed(2)} MiB per 1,000 incoming messages (${INCOMING} messages, one in five elsewhere, right after opening: with the engine's compiled code; goal ≤ 0.5 MiB)`);
      console.log(`client-figures heap growth with one room open, the next ${INCOMING} messages: ${growthWarm.toFixed(2)} MiB per 1,000 (what stays per message; goal ≤ 0.5 MiB)`);
    }
    console.log(`client-figures renderer PSS, list settled: ${(pss / MiB).toFixed(0)} MiB (goal: below the peer's; it was 1.3× of it)`);
    console.log(`client-figures bytes after login: script ${kb(afterLogin.script)}, wasm ${kb(afterLogin.wasm)}, other ${kb(afterLogin.other)} as transferred (goal: script and wasm under the 2.6 MB gzip measured before)`);
    console.log(`client-figures bytes fetched again on a reload: script ${kb(reloadBytes.script)}, wasm ${kb(reloadBytes.wasm)} (goal: none; hashed files are cached as immutable)`);
    console.log(`client-figures largest heap holders (self size, list settled): ${holders.map(([name, { size, count }]) => `${name} ${(size / MiB).toFixed(2)} MiB in ${count}`).join('; ')}`);
  }
} finally {
  await browser.close();
  await web.close();
  await proxy.close();
  await hs.stop();
}
