#!/usr/bin/env node
// `make run`: a local homeserver with demo users and rooms, then the desktop
// shell on it (or, without a display, the web client served on loopback).
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { ROOT, startHomeserver, registerUser, portIsFree, freePort } from './homeserver/homeserver.mjs';
import { serveStatic } from './serve-static.mjs';

const { values } = parseArgs({ options: { port: { type: 'string', default: '8008' }, 'web-port': { type: 'string', default: '8080' } } });
const demoDir = join(ROOT, '.cache/demo');
const dataDir = join(demoDir, 'homeserver');
mkdirSync(demoDir, { recursive: true });

const cleanups = [];
async function shutdown(code = 0) {
  while (cleanups.length) {
    try { await cleanups.pop()(); } catch { /* best effort */ }
  }
  process.exit(code);
}
process.on('SIGINT', () => shutdown(0));
process.on('SIGTERM', () => shutdown(0));

function pidAlive(file) {
  if (!existsSync(file)) return false;
  try { process.kill(Number(readFileSync(file, 'utf8')), 0); return true; } catch { return false; }
}

// Calls: coturn, the LiveKit SFU and its token service on fixed loopback
// ports, so a homeserver reused from an earlier run still points at them.
async function callServices() {
  try {
    const { startCallServices } = await import('./rtc-token/callServices.mjs');
    const services = await startCallServices({
      dataDir: join(demoDir, 'calls'),
      ports: { turn: 3478, livekit: 7880, livekitTcp: 7881, livekitUdp: 7882, token: 8070, relay: [49160, 49200] },
    });
    cleanups.push(() => services.stop());
    return services;
  } catch (err) {
    console.warn(`[demo] calls are unavailable: ${err.message}`);
    return null;
  }
}

async function homeserver(extraConfig) {
  const port = Number(values.port);
  if (pidAlive(join(dataDir, 'harness.pid'))) {
    const url = readFileSync(join(dataDir, 'url'), 'utf8').trim();
    console.log(`[demo] reusing the homeserver already running at ${url}`);
    return { url, sharedSecret: readFileSync(join(dataDir, 'registration_shared_secret'), 'utf8').trim() };
  }
  if (!(await portIsFree(port))) throw new Error(`port ${port} is in use; set DEMO_PORT to another port`);
  console.log('[demo] starting the local homeserver…');
  const hs = await startHomeserver({ port, dataDir, extraConfig });
  cleanups.push(() => hs.stop());
  return hs;
}

function credentials() {
  const file = join(demoDir, 'credentials.json');
  if (existsSync(file)) return JSON.parse(readFileSync(file, 'utf8'));
  const creds = {
    alice: randomBytes(9).toString('base64url'),
    bob: randomBytes(9).toString('base64url'),
  };
  writeFileSync(file, JSON.stringify(creds, null, 2), { mode: 0o600 });
  return creds;
}

async function api(hs, token, method, path, body) {
  const res = await fetch(`${hs.url}/_matrix/client/v3${path}`, {
    method,
    headers: { 'content-type': 'application/json', ...(token ? { authorization: `Bearer ${token}` } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await res.json().catch(() => ({}));
  if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${json.errcode ?? ''} ${json.error ?? ''}`);
  return json;
}

async function login(hs, user, password) {
  return api(hs, null, 'POST', '/login', {
    type: 'm.login.password',
    identifier: { type: 'm.id.user', user },
    password,
    initial_device_display_name: 'Veyra demo seeder',
  });
}

let txn = 0;
const send = (hs, token, roomId, body) =>
  api(hs, token, 'PUT', `/rooms/${encodeURIComponent(roomId)}/send/m.room.message/demo${Date.now()}${txn++}`, { msgtype: 'm.text', body });

async function seed(hs, creds) {
  for (const [name, password] of Object.entries(creds)) {
    try {
      await registerUser(hs, { username: name, password, displayname: name[0].toUpperCase() + name.slice(1) });
    } catch (err) {
      if (err.errcode !== 'M_USER_IN_USE') throw err;
    }
  }
  const marker = join(dataDir, 'demo-seeded');
  if (existsSync(marker)) return;
  console.log('[demo] creating demo rooms…');
  const alice = await login(hs, 'alice', creds.alice);
  const bob = await login(hs, 'bob', creds.bob);
  const dm = await api(hs, alice.access_token, 'POST', '/createRoom', {
    preset: 'trusted_private_chat', is_direct: true, invite: [bob.user_id],
  });
  await api(hs, bob.access_token, 'POST', `/join/${encodeURIComponent(dm.room_id)}`, {});
  await api(hs, alice.access_token, 'PUT', `/user/${encodeURIComponent(alice.user_id)}/account_data/m.direct`, { [bob.user_id]: [dm.room_id] });
  await api(hs, bob.access_token, 'PUT', `/user/${encodeURIComponent(bob.user_id)}/account_data/m.direct`, { [alice.user_id]: [dm.room_id] });
  await send(hs, alice.access_token, dm.room_id, 'Hi Bob! Welcome to Veyra.');
  await send(hs, bob.access_token, dm.room_id, 'Hey Alice, looks great.');
  await send(hs, alice.access_token, dm.room_id, 'Try replying, reacting or editing a message.');

  const group = await api(hs, alice.access_token, 'POST', '/createRoom', {
    preset: 'private_chat', name: 'Veyra demo group', topic: 'A group chat for trying things out', invite: [bob.user_id],
  });
  await api(hs, bob.access_token, 'POST', `/join/${encodeURIComponent(group.room_id)}`, {});
  await send(hs, alice.access_token, group.room_id, 'Welcome to the demo group.');
  await send(hs, bob.access_token, group.room_id, 'Thanks! Who else is coming?');
  for (const t of [alice.access_token, bob.access_token]) await api(hs, t, 'POST', '/logout', {});
  writeFileSync(marker, new Date().toISOString());
}

// The app store, gateway and anonymous-browser stand-ins, on the loopback
// addresses the client was built against (the Makefile's LOCAL_ENV); the
// store signs with the demo key whose public half that build trusts.
async function appServices(hs) {
  const portOf = (url, fallback) => {
    try {
      return Number(new URL(url).port) || fallback;
    } catch {
      return fallback;
    }
  };
  const storePort = portOf(process.env.VEYRA_STORE_URL, 8091);
  const gatewayPort = portOf(process.env.VEYRA_GATEWAY_URL, 8092);
  const browserPort = portOf(process.env.VEYRA_ANON_BROWSER_URL, 8093);
  const started = [];
  if (await portIsFree(storePort)) {
    const { startAppStore } = await import('./app-store/app-store.mjs');
    const { demoSigningKey } = await import('./app-signing/cli.mjs');
    const store = await startAppStore({ port: storePort, key: demoSigningKey() });
    cleanups.push(() => store.close());
    started.push(`App store:   ${store.url}  (${store.appIds.length} signed apps)`);
  } else {
    console.warn(`[demo] port ${storePort} is in use; the Apps section will not reach the demo store`);
  }
  if (await portIsFree(gatewayPort)) {
    const { startAppGateway } = await import('./app-gateway/app-gateway.mjs');
    const gateway = await startAppGateway({ port: gatewayPort, homeserverUrl: hs.url });
    cleanups.push(() => gateway.close());
    started.push(`App gateway: ${gateway.url}  (loopback targets only)`);
  }
  if (await portIsFree(browserPort)) {
    const { startAnonBrowser } = await import('./anon-browser/anon-browser.mjs');
    const browser = await startAnonBrowser({ port: browserPort, homeserverUrl: hs.url });
    cleanups.push(() => browser.close());
    started.push(`Browser:     ${browser.url}  (draws the pages it is sent to; nothing is fetched)`);
  }
  return started;
}

async function main() {
  const calls = await callServices();
  const hs = await homeserver(calls?.synapseConfig);
  await calls?.attachHomeserver(hs).catch((err) => console.warn(`[demo] conferences are unavailable: ${err.message}`));
  const creds = credentials();
  await seed(hs, creds);
  const apps = await appServices(hs);

  const shellBin = join(ROOT, 'shell/build/veyra');
  const hasDisplay = Boolean(process.env.DISPLAY || process.env.WAYLAND_DISPLAY);
  console.log('');
  console.log(`Homeserver:  ${hs.url}  (server name "localhost")`);
  console.log(`Demo users:  alice / ${creds.alice}`);
  console.log(`             bob   / ${creds.bob}`);
  for (const line of apps) console.log(line);
  if (hasDisplay && existsSync(shellBin)) {
    // The local shell build checks for updates at this loopback stand-in
    // (see the Makefile's shell target); it publishes nothing, so the
    // client reports "current" and no request leaves the machine.
    if (!process.env.VEYRA_LINUX_UPDATE_SERVER && (await portIsFree(8090))) {
      const { startUpdateFeed } = await import('./update-feed/server.mjs');
      const feed = await startUpdateFeed({ port: 8090 });
      cleanups.push(() => feed.close());
    }
    console.log('Opening the Veyra desktop shell… (Ctrl+C stops everything)');
    const child = spawn(shellBin, [], { stdio: 'inherit' });
    cleanups.push(async () => { if (child.exitCode === null) child.kill('SIGTERM'); });
    child.on('exit', (code) => shutdown(code ?? 0));
    return;
  }
  let webPort = Number(values['web-port']);
  if (!(await portIsFree(webPort))) webPort = await freePort();
  const web = await serveStatic({ dir: join(ROOT, 'dist'), port: webPort });
  cleanups.push(() => web.close());
  console.log(`Web client:  ${web.url}`);
  console.log(hasDisplay ? '(the desktop shell is not built; serving the web client instead)' : '(no display: serving the web client)');
  console.log('Press Ctrl+C to stop.');
}

main().catch(async (err) => {
  console.error(`[demo] ${err.message}`);
  await shutdown(1);
});
