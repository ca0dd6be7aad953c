#!/usr/bin/env node
// Runs the real web client inside the real shell under a private Xvfb: the
// desktop paths of the client. The page takes its steps from this driver
// (a test hook of the test-hook build polls it over loopback) while the
// driver plays the update server, a homeserver and the other user:
//   - the update banner shows only for a higher version in the feed;
//   - a tampered package is refused, nothing is installed, the button works again;
//   - the Updates page says "Could not reach the update server." when the feed is down;
//   - a message from another user becomes a desktop notification;
//   - when the web process crashes, the shell reloads the page and the session goes on;
//   - "Install update" downloads, verifies and installs a package, and the
//     shell restarts into it.
import { chmodSync, existsSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { registerUser, startHomeserver } from '../../../tools/homeserver/homeserver.mjs';
import { startUpdateFeed } from '../../../tools/update-feed/server.mjs';
import { descendantsNamed, runShell, scratchHome, shellEnv, startReadyHelper, startSessionBus, startXvfb } from './harness.mjs';

const { values } = parseArgs({
  options: {
    shell: { type: 'string' },
    minisign: { type: 'string', default: 'minisign' },
    'notification-server': { type: 'string' },
  },
});

const results = [];
const record = (name, ok, detail = '') => {
  results.push({ name, ok, detail });
  console.log(`${ok ? 'ok' : 'not ok'} - ${name}${detail ? `: ${detail}` : ''}`);
};

/** Helpers every step's code can use inside the page. */
const PRELUDE = `
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const waitFor = async (read, what, ms = 60000) => {
  const end = Date.now() + ms;
  for (;;) {
    let value;
    try { value = await read(); } catch { value = undefined; }
    if (value) return value;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await sleep(100);
  }
};
const banner = () => document.querySelector('[data-testid="update-banner"]');
const buttonNamed = (text, root = document) => [...root.querySelectorAll('button')].find((b) => b.textContent.trim() === text);
`;

/** The page's side of the conversation: it asks for a step, runs it and posts the outcome. */
function startControl() {
  const jobs = [];
  const waiting = new Map();
  let idle = null;
  let nextId = 1;
  let connected = false;
  let lastAsked = 0;
  const server = createServer(async (req, res) => {
    let body = '';
    for await (const chunk of req) body += chunk;
    const cors = { 'access-control-allow-origin': '*', 'content-type': 'application/json' };
    const path = new URL(req.url, 'http://control').pathname;
    if (req.method === 'POST' && path === '/next') {
      connected = true;
      lastAsked = Date.now();
      // A page that goes away (a crash, a navigation) drops its request: its job goes back to the queue.
      let closed = false;
      res.on('close', () => {
        if (!res.writableFinished) closed = true;
      });
      let job = jobs.shift() ?? null;
      if (!job) {
        job = await new Promise((resolve) => {
          const finish = (next) => {
            clearTimeout(timer);
            if (idle === finish) idle = null;
            resolve(next);
          };
          const timer = setTimeout(() => finish(null), 15_000);
          res.on('close', () => finish(null));
          idle = finish;
        });
      }
      if (closed) {
        if (job) jobs.unshift(job);
        return;
      }
      if (!job) return res.writeHead(204, cors).end();
      return res.writeHead(200, cors).end(JSON.stringify(job));
    }
    if (req.method === 'POST' && path === '/reply') {
      const reply = JSON.parse(body);
      waiting.get(reply.id)?.(reply);
      waiting.delete(reply.id);
      return res.writeHead(200, cors).end('{}');
    }
    res.writeHead(404, cors).end('{}');
  });
  /** Runs `code` in the page; resolves with what it returned, fails with what it threw. */
  const page = (code, timeoutMs = 120_000) =>
    new Promise((resolve, reject) => {
      const job = { id: nextId++, code: PRELUDE + code };
      const timer = setTimeout(() => {
        waiting.delete(job.id);
        reject(new Error(`the page did not answer step ${job.id} within ${timeoutMs} ms`));
      }, timeoutMs);
      waiting.set(job.id, (reply) => {
        clearTimeout(timer);
        if (reply.ok) resolve(reply.value);
        else reject(new Error(reply.error));
      });
      if (idle) idle(job);
      else jobs.push(job);
    });
  return new Promise((ok) =>
    server.listen(0, '127.0.0.1', () =>
      ok({ url: `http://127.0.0.1:${server.address().port}`, page, server, isConnected: () => connected, lastAsked: () => lastAsked }),
    ),
  );
}

async function api(hs, user, method, path, body) {
  const res = await fetch(`${hs.url}/_matrix/client/v3${path}`, {
    method,
    headers: { Authorization: `Bearer ${user.accessToken}`, 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await res.json().catch(() => ({}));
  if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${JSON.stringify(json)}`);
  return json;
}

/** Each step records its own outcome; a failing step does not hide the next ones. */
async function step(name, run) {
  try {
    const detail = await run();
    record(name, true, typeof detail === 'string' ? detail : '');
    return true;
  } catch (error) {
    record(name, false, error.message.split('\n').slice(0, 6).join(' | '));
    return false;
  }
}

const waitUntil = async (read, what, ms = 60_000) => {
  const end = Date.now() + ms;
  for (;;) {
    const value = await read();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
};

const xvfb = await startXvfb();
const home = scratchHome('veyra-client-xvfb-');
const feed = await startUpdateFeed({ minisign: values.minisign });
let hs;
let control;
let bus;
let notifications;
try {
  hs = await startHomeserver({ port: 0, dataDir: join(home.root, 'homeserver'), fresh: true });
  const alice = await registerUser(hs, { username: 'alice', password: 'xvfb-alice-password', displayname: 'Alice' });
  const bob = await registerUser(hs, { username: 'bob', password: 'xvfb-bob-password', displayname: 'Bob' });
  const { room_id: roomId } = await api(hs, bob, 'POST', '/createRoom', { preset: 'private_chat', name: 'Desk', invite: [alice.userId] });
  await api(hs, alice, 'POST', `/join/${encodeURIComponent(roomId)}`, {});
  const login = await fetch(`${hs.url}/_matrix/client/v3/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ type: 'm.login.password', identifier: { type: 'm.id.user', user: 'alice' }, password: 'xvfb-alice-password' }),
  }).then((r) => r.json());

  // What runs today, and the marker the next version writes when the shell restarts into it.
  const installTarget = join(home.root, 'Veyra.AppImage');
  const marker = join(home.root, 'restarted.log');
  const original = Buffer.from('#!/bin/sh\necho "Veyra 0.0.73"\n');
  writeFileSync(installTarget, original);
  chmodSync(installTarget, 0o755);
  const newer = Buffer.from(`#!/bin/sh\necho "Veyra 0.0.74 started" >> "$VEYRA_TEST_MARKER"\n# ${'x'.repeat(200_000)}\n`);

  const notificationLog = join(home.root, 'notifications.log');
  writeFileSync(notificationLog, '');
  let busEnv = {};
  if (values['notification-server']) {
    bus = await startSessionBus(home.root);
    busEnv = { DBUS_SESSION_BUS_ADDRESS: bus.address };
    notifications = await startReadyHelper(values['notification-server'], [notificationLog], { ...process.env, ...busEnv });
  }

  control = await startControl();
  const env = shellEnv({
    ...home.env,
    ...busEnv,
    DISPLAY: xvfb.display,
    APPIMAGE: installTarget,
    VEYRA_TEST_MARKER: marker,
    VEYRA_TEST_UPDATE_SERVER: feed.url,
    VEYRA_TEST_UPDATER_PUBKEY: feed.publicKeySetting,
    VEYRA_TEST_START_PATH: `/index.html?veyraDriver=${encodeURIComponent(control.url)}`,
    VEYRA_TEST_CONSOLE: '1',
  });
  const shell = runShell(values.shell, env, { timeoutMs: 420_000 });
  const { page } = control;
  const check = () => page('return await window.__veyraTest.appUpdate.check();');
  const bannerShown = () => page('return Boolean(banner());');

  await step('the client starts in the shell and takes steps from the driver', async () => {
    await waitUntil(() => control.isConnected(), 'the page to connect', 120_000);
    const facts = await page('return { shell: Boolean(window.__VEYRA_IPC__), stamp: window.__VEYRA_NATIVE_RELEASE__ };');
    if (!facts.shell || facts.stamp?.version !== '0.0.73' || facts.stamp?.platform !== 'linux') throw new Error(JSON.stringify(facts));
  });

  await step('no banner while the feed publishes nothing, the running version, or a lower one', async () => {
    const seen = [];
    for (const release of [null, { version: '0.0.73' }, { version: '0.0.72' }, { version: '0.0.73-rc.1' }]) {
      await feed.setRelease(release);
      seen.push(`${release?.version ?? 'none'}: ${await check()} ${(await bannerShown()) ? 'banner' : 'no banner'}`);
    }
    if (seen.some((line) => !line.endsWith('current no banner'))) throw new Error(seen.join('; '));
    if (!feed.requests.includes('/veyra/appimage/releases/latest.json')) throw new Error('the shell never asked the feed');
  });

  await step('a tampered package is refused: nothing installed, the button works again', async () => {
    await feed.setRelease({ version: '0.0.74', notes: 'Fixes and improvements.', corrupt: 'package', package: newer });
    if ((await check()) !== 'available') throw new Error('the newer version was not offered');
    const outcome = await page(`
      const text = await waitFor(() => banner()?.textContent, 'the banner');
      const button = buttonNamed('Install update', banner());
      button.click();
      await waitFor(() => banner().querySelector('button').disabled, 'the button to be disabled while installing', 5000).catch(() => true);
      const error = await waitFor(() => banner().querySelector('[role="alert"]')?.textContent, 'the failure');
      return { text, error, enabled: !banner().querySelector('button').disabled, label: banner().querySelector('button').textContent };
    `);
    if (!outcome.text.includes('Veyra 0.0.74 is available. The app updates over the air, not over USB.')) throw new Error(outcome.text);
    if (!outcome.enabled || outcome.label !== 'Install update') throw new Error(JSON.stringify(outcome));
    if (!/signature/i.test(outcome.error)) throw new Error(`unexpected failure text: ${outcome.error}`);
    if (!readFileSync(installTarget).equals(original)) throw new Error('the installed AppImage changed');
    return outcome.error;
  });

  await step('signed in, a message from another user becomes a desktop notification', async () => {
    await page(`
      await window.__veyraTest.session.setFallbackSession(${JSON.stringify(login.access_token)}, ${JSON.stringify(login.device_id)},
        ${JSON.stringify(login.user_id)}, ${JSON.stringify(hs.url)}, ${JSON.stringify(login.refresh_token ?? null)} ?? undefined);
      window.__veyraDriverGoTo = '/im';
      return 'navigating';
    `);
    await page(`await waitFor(() => window.__veyraClient?.getSyncState() === 'SYNCING', 'the messenger', 120000); return 'ready';`, 150_000);
    await api(hs, bob, 'PUT', `/rooms/${encodeURIComponent(roomId)}/send/m.room.message/xvfb1`, { msgtype: 'm.text', body: 'ping from Bob' });
    if (!notifications) return 'no notification server given';
    const shown = await waitUntil(() => {
      const lines = readFileSync(notificationLog, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line));
      return lines.find((n) => n.summary === 'Desk');
    }, 'the desktop notification');
    if (shown.body !== 'New message from Bob' || shown.suppressSound !== true) throw new Error(JSON.stringify(shown));
  });

  await step('the Updates page is in the menu and says "Could not reach the update server." when the feed is down', async () => {
    const first = await page(`
      await waitFor(() => banner(), 'the banner on the messenger');
      buttonNamed('Settings').click();
      const entry = await waitFor(() => [...document.querySelectorAll('nav[aria-label="Settings"] button')].find((b) => b.textContent.startsWith('Updates')), 'the Updates entry');
      const second = entry.textContent;
      entry.click();
      await waitFor(() => document.querySelector('[data-phase="available"]'), 'the forced check');
      const facts = Object.fromEntries([...document.querySelectorAll('.vy-updates__fact')].map((f) => [f.querySelector('dt').textContent, f.querySelector('dd').textContent]));
      return { second, facts };
    `);
    if (!first.second.includes('Linux 0.0.73')) throw new Error(`menu entry: ${first.second}`);
    const f = first.facts;
    if (f.Native !== '0.0.73' || f['CDN version'] !== '0.0.74' || f.Installer !== '—' || !f['CDN feed'].endsWith('/veyra/appimage/releases/latest.json') || f['Veyra shell'] !== 'yes') {
      throw new Error(JSON.stringify(f));
    }
    feed.setReachable(false);
    try {
      const down = await page(`
        buttonNamed('Check for updates').click();
        const line = await waitFor(() => document.querySelector('[data-phase="error"]')?.textContent, 'the error phase');
        return { line, message: document.querySelector('.vy-updates__error')?.textContent ?? '' };
      `);
      if (down.line !== 'Could not reach the update server.' || !down.message) throw new Error(JSON.stringify(down));
      return down.message;
    } finally {
      feed.setReachable(true);
      // Back to the room list ("Desk" is a group), where the next steps look.
      await page(`document.querySelector('nav[aria-label="Sections"] button[title="Groups"]').click(); return 'groups';`).catch(() => undefined);
    }
  });

  await step('the web process crashes: the shell reloads the page, and the session goes on without a blank window', async () => {
    const before = await page('return performance.timeOrigin;');
    const web = descendantsNamed(shell.pid, 'WebKitWebProces');
    if (web.length === 0) throw new Error('no web process found under the shell');
    const killedAt = Date.now();
    for (const pid of web) process.kill(pid, 'SIGKILL');
    await waitUntil(() => control.lastAsked() > killedAt, 'the reloaded page to ask the driver', 120_000);
    const after = await page(`
      await waitFor(() => window.__veyraClient?.getSyncState() === 'SYNCING', 'the messenger', 120000);
      await waitFor(() => document.querySelector('.vy-room-row__name')?.textContent, 'a room in the chat list');
      return { origin: performance.timeOrigin, path: location.pathname, user: window.__veyraClient.getUserId(), rooms: document.querySelectorAll('.vy-room-row__name').length };
    `, 150_000);
    if (!(after.origin > before) || after.path !== '/im' || after.user !== alice.userId || after.rooms < 1) throw new Error(JSON.stringify(after));
    await api(hs, bob, 'PUT', `/rooms/${encodeURIComponent(roomId)}/send/m.room.message/xvfb-after-crash`, { msgtype: 'm.text', body: 'after the crash' });
    await page(`await waitFor(() => window.__veyraClient.getRoom(${JSON.stringify(roomId)})?.getLiveTimeline().getEvents().some((e) => e.getContent().body === 'after the crash'), 'the message sent after the crash'); return 'seen';`);
    return `killed ${web.length} web process(es)`;
  });

  await step('"Install update" downloads, verifies and installs the package, then restarts into it', async () => {
    await feed.setRelease({ version: '0.0.74', notes: 'Fixes and improvements.', package: newer });
    if ((await check()) !== 'available') throw new Error('the newer version was not offered');
    // The shell ends during this step: the answer may never come.
    await page(`
      buttonNamed('Install update', banner()).click();
      return 'installing';
    `);
    const ended = await shell;
    if (ended.timedOut || ended.code !== 0) throw new Error(`shell ended with ${ended.code}${ended.timedOut ? ' (timed out)' : ''}`);
    if (!readFileSync(installTarget).equals(newer)) throw new Error('the installed AppImage is not the published package');
    if ((statSync(installTarget).mode & 0o111) === 0) throw new Error('the installed AppImage is not executable');
    await waitUntil(() => existsSync(marker) && readFileSync(marker, 'utf8').includes('Veyra 0.0.74 started'), 'the new version to start', 30_000);
  });

  // After a failed step the shell is still running: end it through its own process service.
  const stillRunning = await Promise.race([shell.then(() => false), new Promise((resolve) => setTimeout(() => resolve(true), 1000))]);
  if (stillRunning) {
    // No answer comes back: the process ends first.
    await page("void window.__VEYRA_IPC__.invoke('plugin:process|exit', { code: 3 }); await sleep(60000);", 10_000).catch(() => undefined);
  }
  const ended = await shell;
  if (results.some((r) => !r.ok)) {
    console.log('--- shell stdout ---\n' + ended.stdout.slice(-8000));
    console.log('--- shell stderr ---\n' + ended.stderr.slice(-8000));
  }
} catch (error) {
  record('driver', false, error.stack);
} finally {
  await notifications?.stop();
  await bus?.stop();
  control?.server.closeAllConnections?.();
  control?.server.close();
  await feed.close();
  await hs?.stop();
  await xvfb.stop();
  home.remove();
}

const failed = results.filter((r) => !r.ok).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed || results.length === 0 ? 1 : 0);
