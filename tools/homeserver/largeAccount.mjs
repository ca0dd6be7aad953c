// A homeserver holding a large account (by default 5,000 joined rooms and
// about 100,000 events), seeded once through the client API and kept under
// .cache/ so that later runs start it in seconds instead of seeding again.
// Each room is made with a batch of state events in one request (a name, the
// usual creation events and filler state) and gets one message, so the
// account is large in every way a sync sees without a request per event.
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT, registerUser, startHomeserver } from './homeserver.mjs';

/** State events per room besides those every room is made with. */
const FILLER_STATE = 11;
const SEED_FORMAT = 1;

async function api(hs, token, method, path, body) {
  for (let attempt = 0; ; attempt++) {
    const res = await fetch(`${hs.url}/_matrix/client/v3${path}`, {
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

async function seed(hs, { rooms, onProgress }) {
  const user = await registerUser(hs, { username: 'large', password: 'large-account-password', displayname: 'Large Account' });
  const peer = await registerUser(hs, { username: 'largepeer', password: 'large-peer-password', displayname: 'Peer' });
  let next = 0;
  let done = 0;
  const worker = async () => {
    for (let i = next++; i < rooms; i = next++) {
      const initial_state = Array.from({ length: FILLER_STATE }, (_, k) => ({ type: 'io.veyra.bench.filler', state_key: `k${k}`, content: { n: k } }));
      const { room_id: roomId } = await api(hs, user.accessToken, 'POST', '/createRoom', {
        preset: 'private_chat',
        name: `Room ${String(i).padStart(4, '0')}`,
        initial_state,
      });
      await api(hs, user.accessToken, 'PUT', `/rooms/${encodeURIComponent(roomId)}/send/m.room.message/seed${i}`, { msgtype: 'm.text', body: `hello from room ${i}` });
      done += 1;
      if (done % 250 === 0) onProgress?.(done);
    }
  };
  await Promise.all(Array.from({ length: 4 }, worker));
  return { user: { userId: user.userId, username: user.username, password: user.password }, peer: { userId: peer.userId, username: peer.username, password: peer.password } };
}

/**
 * Starts the large-account homeserver, seeding it first when the cache holds
 * none of this size. Resolves with the server handle and the account.
 */
export async function largeAccountHomeserver({ rooms = 5000, dataDir = join(ROOT, `.cache/bench/large-account-${rooms}`), onProgress } = {}) {
  const marker = join(dataDir, 'seeded.json');
  let seeded = null;
  if (existsSync(marker)) {
    const value = JSON.parse(readFileSync(marker, 'utf8'));
    if (value.format === SEED_FORMAT && value.rooms === rooms) seeded = value;
  }
  const hs = await startHomeserver({ port: 0, dataDir, fresh: !seeded });
  if (seeded) return { hs, ...seeded, seededNow: false, seedSeconds: 0 };
  const started = Date.now();
  try {
    const account = await seed(hs, { rooms, onProgress });
    const value = { format: SEED_FORMAT, rooms, eventsPerRoom: 20, ...account };
    writeFileSync(marker, JSON.stringify(value));
    return { hs, ...value, seededNow: true, seedSeconds: (Date.now() - started) / 1000 };
  } catch (error) {
    await hs.stop();
    throw error;
  }
}

// `node tools/homeserver/largeAccount.mjs [rooms]` seeds the cache ahead of a benchmark run.
if (process.argv[1] && process.argv[1].endsWith('largeAccount.mjs')) {
  const rooms = Number(process.argv[2] ?? 5000);
  const { hs, seededNow, seedSeconds } = await largeAccountHomeserver({ rooms, onProgress: (n) => console.log(`seeded ${n} rooms`) });
  console.log(seededNow ? `seeded ${rooms} rooms in ${seedSeconds.toFixed(0)} s` : `already seeded (${rooms} rooms)`);
  await hs.stop();
}
