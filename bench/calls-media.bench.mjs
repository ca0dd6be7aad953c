#!/usr/bin/env node
// Media set-up times on loopback, in headless Chromium with fake camera and
// microphone, against a local Synapse, coturn, the LiveKit SFU and the token
// service: from pressing "Answer" to the first received audio bytes of a
// one-to-one call, and from pressing "Join" to the first remote track of a
// conference through the SFU (medians). The client is a test-hook build.
// Prints one figure per line.
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { buildWeb } from '../tools/build-web.mjs';
import { serveStatic } from '../tools/serve-static.mjs';
import { registerUser, startHomeserver } from '../tools/homeserver/homeserver.mjs';
import { startCallServices } from '../tools/rtc-token/callServices.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const CHROMIUM_PATH = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';
const CHROMIUM_ARGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic',
  '--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream', '--autoplay-policy=no-user-gesture-required',
];
const CALLS = 5;
const JOINS = 5;
const ANSWER_GOAL_MS = 1000;
const JOIN_GOAL_MS = 2000;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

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

async function signedInPage(browser, web, hs, username, password) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, serviceWorkers: 'block' });
  const page = await context.newPage();
  const login = await fetch(`${hs.url}/_matrix/client/v3/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ type: 'm.login.password', identifier: { type: 'm.id.user', user: username }, password }),
  }).then((r) => r.json());
  await page.goto(`${web.url}/login`);
  await page.waitForFunction(() => Boolean(window.__veyraTest?.session));
  await page.evaluate((s) => window.__veyraTest.session.setFallbackSession(s.access_token, s.device_id, s.user_id, s.baseUrl, s.refresh_token), { ...login, baseUrl: hs.url });
  await page.goto(`${web.url}/im`);
  await page.waitForFunction(() => Boolean(window.__veyraClient?.isInitialSyncComplete() && window.__veyraTest?.chatArea && window.__veyraTest?.calls), null, { timeout: 120_000 });
  return page;
}

async function openRoom(page, roomId) {
  await page.evaluate((id) => window.__veyraTest.chatArea.openRoom(id), roomId);
  await page.waitForSelector(`[data-room-id="${roomId}"] [data-testid="timeline"]`, { timeout: 60_000 });
}

const services = await startCallServices({ dataDir: join(root, '.cache/bench/calls-services'), log: () => undefined });
const hs = await startHomeserver({ port: 0, dataDir: join(root, '.cache/bench/calls-hs'), fresh: true, extraConfig: services.synapseConfig });
await services.attachHomeserver(hs);
let web;
let browser;
try {
  const alice = await registerUser(hs, { username: 'alice', password: 'bench-password-a', displayname: 'Alice' });
  const bob = await registerUser(hs, { username: 'bob', password: 'bench-password-b', displayname: 'Bob' });
  const { room_id: dm } = await api(hs, alice, 'POST', '/createRoom', {
    preset: 'trusted_private_chat', is_direct: true, invite: [bob.userId],
    initial_state: [{ type: 'm.room.encryption', state_key: '', content: { algorithm: 'm.megolm.v1.aes-sha2' } }],
  });
  await api(hs, bob, 'POST', `/join/${encodeURIComponent(dm)}`, {});
  await api(hs, alice, 'PUT', `/user/${encodeURIComponent(alice.userId)}/account_data/m.direct`, { [bob.userId]: [dm] });
  await api(hs, bob, 'PUT', `/user/${encodeURIComponent(bob.userId)}/account_data/m.direct`, { [alice.userId]: [dm] });
  const { room_id: group } = await api(hs, alice, 'POST', '/createRoom', { preset: 'private_chat', name: 'Bench group', invite: [bob.userId] });
  await api(hs, bob, 'POST', `/join/${encodeURIComponent(group)}`, {});

  const env = { ...process.env, VEYRA_HOMESERVER_URL: hs.url, VEYRA_HOMESERVER_SERVER_NAME: 'localhost', VEYRA_TEST_HOOKS: '1' };
  const dist = await buildWeb({ env, out: join(root, '.cache/bench/calls-dist'), quiet: true });
  web = await serveStatic({ dir: dist });
  browser = await chromium.launch({ executablePath: CHROMIUM_PATH, args: CHROMIUM_ARGS });
  const pageA = await signedInPage(browser, web, hs, 'alice', 'bench-password-a');
  const pageB = await signedInPage(browser, web, hs, 'bob', 'bench-password-b');

  // One-to-one: "Answer" to the first audio bytes received by the callee.
  await openRoom(pageA, dm);
  await openRoom(pageB, dm);
  const answerTimes = [];
  for (let i = 0; i < CALLS + 1; i++) {
    await pageA.click('[data-testid="chat-header-action-voice"]');
    await pageB.waitForSelector('[role="alertdialog"] button:has-text("Answer")', { timeout: 60_000 });
    const ms = await pageB.evaluate(async () => {
      const answer = [...document.querySelectorAll('[role="alertdialog"] button')].find((b) => b.textContent?.includes('Answer'));
      const start = performance.now();
      answer.click();
      for (;;) {
        const stats = await window.__veyraTest.calls.callStats();
        if (stats[0]?.audioBytesReceived > 0) return performance.now() - start;
        await new Promise((r) => setTimeout(r, 5));
      }
    });
    // The first call warms the lazily loaded code and the crypto sessions; it is not counted.
    if (i > 0) answerTimes.push(ms);
    await pageA.click('[data-testid="active-call-panel"] button[aria-label="End"]');
    await pageB.waitForSelector('[data-testid="active-call-panel"]', { state: 'detached', timeout: 60_000 });
  }

  // Conference: "Join" to the first remote track through the SFU.
  await openRoom(pageA, group);
  await openRoom(pageB, group);
  await pageA.click('[data-testid="chat-header-action-voice"]');
  await pageA.waitForSelector('[data-testid="conference-panel"]');
  const joinTimes = [];
  for (let i = 0; i < JOINS + 1; i++) {
    await pageB.waitForSelector('[data-testid="conference-banner"] button:has-text("Join"):not([disabled])', { timeout: 60_000 });
    const ms = await pageB.evaluate(async () => {
      const join = [...document.querySelectorAll('[data-testid="conference-banner"] button')].find((b) => b.textContent?.includes('Join'));
      const start = performance.now();
      join.click();
      for (;;) {
        const stats = await window.__veyraTest.calls.sfuStats();
        if (stats.remoteAudioTracks > 0) return performance.now() - start;
        await new Promise((r) => setTimeout(r, 5));
      }
    });
    if (i > 0) joinTimes.push(ms);
    await pageB.click('[data-testid="conference-panel"] button[aria-label="Leave"]');
    await pageB.waitForSelector('[data-testid="conference-panel"]', { state: 'detached' });
  }

  const a = median(answerTimes);
  const j = median(joinTimes);
  console.log(`calls-media "Answer" to audio flowing (1:1, loopback, encrypted room): median ${a.toFixed(0)} ms (goal <= ${ANSWER_GOAL_MS} ms; min ${Math.min(...answerTimes).toFixed(0)}, max ${Math.max(...answerTimes).toFixed(0)})`);
  console.log(`calls-media "Join" to the first remote track through the SFU: median ${j.toFixed(0)} ms (goal <= ${JOIN_GOAL_MS} ms; min ${Math.min(...joinTimes).toFixed(0)}, max ${Math.max(...joinTimes).toFixed(0)})`);
  if (a > ANSWER_GOAL_MS || j > JOIN_GOAL_MS) process.exitCode = 1;
} finally {
  await browser?.close();
  await web?.close();
  await hs.stop();
  await services.stop();
}
