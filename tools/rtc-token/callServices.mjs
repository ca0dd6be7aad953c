// Everything calls need besides the homeserver, started together on loopback:
// coturn for one-to-one calls, the LiveKit SFU and the token service for
// conferences. `synapseConfig` goes into homeserver.yaml; once the homeserver
// runs, `attachHomeserver` tells the token service where to check OpenID
// tokens and gives it an admin account of its own to check room membership.
import { randomBytes } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startCoturn, synapseTurnConfig } from '../coturn/coturn.mjs';
import { freePort, registerUser } from '../homeserver/homeserver.mjs';

const SERVICE_USER = 'rtc-token-service';

/** An admin access token of the service's own account (registered once, its password kept in `dir`). */
export async function serviceAccountToken(hs, dir) {
  mkdirSync(dir, { recursive: true });
  const file = join(dir, 'service-account.json');
  const saved = existsSync(file) ? JSON.parse(readFileSync(file, 'utf8')) : null;
  const password = saved?.password ?? randomBytes(18).toString('base64url');
  if (!saved) writeFileSync(file, JSON.stringify({ user: SERVICE_USER, password }), { mode: 0o600 });
  try {
    const user = await registerUser(hs, { username: SERVICE_USER, password, admin: true });
    return user.accessToken;
  } catch (err) {
    if (err.errcode !== 'M_USER_IN_USE') throw err;
  }
  const res = await fetch(`${hs.url}/_matrix/client/v3/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ type: 'm.login.password', identifier: { type: 'm.id.user', user: SERVICE_USER }, password, initial_device_display_name: 'rtc-token service' }),
  });
  const body = await res.json().catch(() => ({}));
  if (!res.ok) throw new Error(`the token service's account cannot log in: ${res.status} ${body.errcode ?? ''}`);
  return body.access_token;
}
import { startLivekit } from '../livekit/livekit.mjs';
import { startRtcTokenService, synapseRtcConfig } from './server.mjs';

/**
 * `ports` may fix {turn, livekit, livekitUdp, livekitTcp, token, relay: [min, max]};
 * missing ones are chosen free.
 */
export async function startCallServices({ dataDir, serverName = 'localhost', homeserverUrl = null, ports = {}, log } = {}) {
  const stops = [];
  const stopAll = async () => {
    while (stops.length) {
      try { await stops.pop()(); } catch { /* best effort */ }
    }
  };
  try {
    const turnPort = ports.turn ?? (await freePort());
    const relayBase = ports.relay?.[0] ?? 40000 + (turnPort % 200) * 100;
    const turn = await startCoturn({ port: turnPort, dataDir: join(dataDir, 'coturn'), relayPorts: ports.relay ?? [relayBase, relayBase + 99] });
    stops.push(() => turn.stop());
    const livekit = await startLivekit({
      port: ports.livekit ?? (await freePort()),
      udpPort: ports.livekitUdp ?? (await freePort()),
      tcpPort: ports.livekitTcp ?? (await freePort()),
      dataDir: join(dataDir, 'livekit'),
    });
    stops.push(() => livekit.stop());
    const token = await startRtcTokenService({ port: ports.token ?? 0, homeserverUrl, serverName, livekit, ...(log ? { log } : {}) });
    stops.push(() => token.close());
    return {
      turn,
      livekit,
      token,
      synapseConfig: { ...synapseTurnConfig(turn), ...synapseRtcConfig(token.url) },
      setHomeserverUrl: (url) => token.setHomeserverUrl(url),
      /** Points the token service at the running homeserver (`url`, `sharedSecret`). */
      async attachHomeserver(hs) {
        token.setHomeserverUrl(hs.url);
        token.setAdminToken(await serviceAccountToken(hs, join(dataDir, 'rtc-token')));
      },
      stop: stopAll,
    };
  } catch (err) {
    await stopAll();
    throw err;
  }
}
