// Everything calls need besides the homeserver, started together on loopback:
// coturn for one-to-one calls, the LiveKit SFU and the token service for
// conferences. `synapseConfig` goes into homeserver.yaml; once the homeserver
// runs, `setHomeserverUrl` tells the token service where to check OpenID
// tokens.
import { join } from 'node:path';
import { startCoturn, synapseTurnConfig } from '../coturn/coturn.mjs';
import { freePort } from '../homeserver/homeserver.mjs';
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
      stop: stopAll,
    };
  } catch (err) {
    await stopAll();
    throw err;
  }
}
