#!/usr/bin/env node
// Runs the real shell binary (built with the fixture pages and test settings)
// under a private Xvfb. The page's own checks report to this driver over
// loopback; the driver serves the stand-in update feed, records what the shell
// hands to the system opener, and looks at the install target.
import { chmodSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { startUpdateFeed } from '../../../tools/update-feed/server.mjs';
import { runShell, scratchHome, shellEnv, startReadyHelper, startSessionBus, startXvfb } from './harness.mjs';

const { values } = parseArgs({
  options: {
    shell: { type: 'string' },
    minisign: { type: 'string', default: 'minisign' },
    'notification-server': { type: 'string' },
  },
});
const root = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
const webVersion = JSON.parse(readFileSync(join(root, 'package.json'), 'utf8')).version;

const results = [];
const record = (name, ok, detail = '') => {
  results.push({ name, ok, detail });
  console.log(`${ok ? 'ok' : 'not ok'} - ${name}${detail ? `: ${detail}` : ''}`);
};

// Served over loopback http: what the shell's window shows after navigating
// to another origin. It reports what it can reach, then goes back.
const FOREIGN_PAGE = `<!doctype html><meta charset="utf-8"><title>foreign</title><script>
(async () => {
  const seen = { bridge: typeof window.__VEYRA_IPC__, deliver: typeof window.__VEYRA_IPC_DELIVER__ };
  try {
    const answer = await window.webkit.messageHandlers.veyraIpc.postMessage(JSON.stringify({
      cmd: 'plugin:shell|open', args: { path: 'https://example.org/from-foreign' }, origin: 'veyra://app', secret: '0'.repeat(64) }));
    seen.raw = JSON.parse(answer);
  } catch (error) {
    seen.raw = { error: String(error) };
  }
  await fetch('/foreign-result', { method: 'POST', body: JSON.stringify(seen) });
  location.href = new URLSearchParams(location.search).get('back');
})();
</script>`;

// The page's counterpart: results, feed control and checkpoints.
function startControl(feed, installTarget, original) {
  const state = { done: false, packages: {} };
  const server = createServer(async (req, res) => {
    let body = '';
    for await (const chunk of req) body += chunk;
    const cors = { 'access-control-allow-origin': '*' };
    const path = new URL(req.url, 'http://control').pathname;
    if (req.method === 'GET' && path === '/ping') return res.writeHead(200, cors).end('pong');
    if (req.method === 'GET' && path === '/hang') return; // never answered
    if (req.method === 'GET' && path === '/foreign') return res.writeHead(200, { 'content-type': 'text/html' }).end(FOREIGN_PAGE);
    if (req.method !== 'POST') return res.writeHead(405, cors).end();
    if (path === '/result') {
      const { name, ok, detail } = JSON.parse(body);
      record(`page: ${name}`, ok, ok ? '' : detail);
    } else if (path === '/feed') {
      const newer = { version: '0.0.74', notes: 'Fixes and improvements.', pubDate: '2025-01-02T03:04:05Z' };
      const releases = { none: null, equal: { version: '0.0.73' }, newer, 'altered-package': { ...newer, corrupt: 'package' } };
      const release = releases[body];
      const published = await feed.setRelease(release);
      if (published) state.packages[body] = published.bytes;
    } else if (path === '/checkpoint') {
      const now = readFileSync(installTarget);
      if (body === 'after-refused-install') {
        record('a refused package leaves the installed AppImage untouched', now.equals(original));
      } else if (body === 'after-install') {
        const mode = statSync(installTarget).mode & 0o777;
        record('a verified package replaces the installed AppImage', now.equals(state.packages.newer) && mode === 0o755,
          `mode ${mode.toString(8)}`);
      }
    } else if (path === '/foreign-result') {
      const seen = JSON.parse(body);
      record('a document of another origin gets no bridge, and posing as the shell origin is refused',
        seen.bridge === 'undefined' && seen.deliver === 'undefined' && /key|origin/.test(seen.raw?.error ?? ''),
        body);
    } else if (path === '/done') {
      state.done = true;
    }
    res.writeHead(200, cors).end('ok');
  });
  return new Promise((ok) =>
    server.listen(0, '127.0.0.1', () => ok({ url: `http://127.0.0.1:${server.address().port}`, state, server })),
  );
}

const xvfb = await startXvfb();
const home = scratchHome('veyra-xvfb-');
const feed = await startUpdateFeed({ minisign: values.minisign });
let control;
let bus;
let notifications;
try {
  // The web view runtime missing: the error dialog, then the process stops.
  {
    const env = shellEnv({ ...home.env, DISPLAY: xvfb.display, VEYRA_TEST_WEBKIT_EXEC_DIR: join(home.root, 'no-webkit'),
      VEYRA_TEST_DISMISS_DIALOGS: '1' });
    const result = await runShell(values.shell, env, { timeoutMs: 60_000 });
    record('without the web view runtime an "Error" dialog shows and the process stops',
      result.code === 101 && result.stderr.includes('[Host] dialog shown: Error') &&
        result.stderr.includes('error while running Veyra'),
      `status ${result.code}; ${result.stderr.trim().split('\n').slice(-2).join(' | ')}`);
  }

  const installTarget = join(home.root, 'Veyra.AppImage');
  const original = Buffer.from('#!/bin/sh\necho "Veyra 0.0.73"\n');
  writeFileSync(installTarget, original);
  chmodSync(installTarget, 0o755);
  const openerLog = join(home.root, 'opened.log');
  writeFileSync(openerLog, '');
  control = await startControl(feed, installTarget, original);

  // A session bus with a stand-in notification server that logs what it is asked to show.
  const notificationLog = join(home.root, 'notifications.log');
  writeFileSync(notificationLog, '');
  let busEnv = {};
  if (values['notification-server']) {
    bus = await startSessionBus(home.root);
    busEnv = { DBUS_SESSION_BUS_ADDRESS: bus.address };
    notifications = await startReadyHelper(values['notification-server'], [notificationLog],
      { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address });
  }

  const env = shellEnv({
    ...home.env,
    DISPLAY: xvfb.display,
    APPIMAGE: installTarget,
    VEYRA_TEST_OPENER_LOG: openerLog,
    VEYRA_TEST_UPDATE_SERVER: feed.url,
    VEYRA_TEST_UPDATER_PUBKEY: feed.publicKeySetting,
    VEYRA_TEST_START_PATH: `/index.html?control=${encodeURIComponent(control.url)}&web=${encodeURIComponent(webVersion)}`,
    VEYRA_TEST_CONSOLE: '1',
    ...busEnv,
  });
  const result = await runShell(values.shell, env, { timeoutMs: 240_000 });
  record('the page ran every check and ended the shell through plugin:process|exit',
    control.state.done && result.code === 0 && !result.timedOut,
    `status ${result.code}${result.timedOut ? ' (timed out)' : ''}`);

  const opened = readFileSync(openerLog, 'utf8').split('\n').filter(Boolean);
  record('the system opener got exactly the intercepted links',
    JSON.stringify(opened) === JSON.stringify(['open https://example.org/opened-by-click', 'open https://example.org/opened-by-ctrl-click']),
    JSON.stringify(opened));
  record('the feed was asked at the Linux path', feed.requests.includes('/veyra/appimage/releases/latest.json'));
  if (notifications) {
    const shown = readFileSync(notificationLog, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line));
    const one = shown[0] ?? {};
    record('a page notification reaches the desktop notification server, escaped and silent',
      shown.length === 1 && one.summary === 'Alice' && one.body === 'New message from &lt;b&gt;Bob&lt;/b&gt; &amp; co' &&
        one.suppressSound === true && one.app === 'Veyra' && one.desktopEntry === 'chat.veyra.desktop.test' &&
        one.icon.endsWith('/icons/veyra.png'),
      JSON.stringify(shown));
  }

  if (results.some((r) => !r.ok)) {
    console.log('--- shell stdout ---\n' + result.stdout.slice(-6000));
    console.log('--- shell stderr ---\n' + result.stderr.slice(-6000));
  }
} catch (error) {
  record('driver', false, error.stack);
} finally {
  await notifications?.stop();
  await bus?.stop();
  control?.server.close();
  control?.server.closeAllConnections?.();
  await feed.close();
  await xvfb.stop();
  home.remove();
}

const failed = results.filter((r) => !r.ok).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed || results.length === 0 ? 1 : 0);
