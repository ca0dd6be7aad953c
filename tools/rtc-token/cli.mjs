#!/usr/bin/env node
// Starts the LiveKit token service alone:
//   LIVEKIT_URL=ws://127.0.0.1:7880 LIVEKIT_KEY=… LIVEKIT_SECRET=… RTC_TOKEN_ADMIN_TOKEN=… \
//   node tools/rtc-token/cli.mjs --homeserver http://127.0.0.1:8008 [--server-name localhost] [--port 8070]
// RTC_TOKEN_ADMIN_TOKEN is a homeserver admin access token; room membership
// is checked with it, and without it every request is refused.
import { parseArgs } from 'node:util';
import { startRtcTokenService, synapseRtcConfig } from './server.mjs';

const { values } = parseArgs({
  options: {
    port: { type: 'string', default: '8070' },
    homeserver: { type: 'string', default: 'http://127.0.0.1:8008' },
    'server-name': { type: 'string', default: 'localhost' },
  },
});
const { LIVEKIT_URL, LIVEKIT_KEY, LIVEKIT_SECRET, RTC_TOKEN_ADMIN_TOKEN } = process.env;
if (!LIVEKIT_URL || !LIVEKIT_KEY || !LIVEKIT_SECRET) {
  console.error('set LIVEKIT_URL, LIVEKIT_KEY and LIVEKIT_SECRET');
  process.exit(2);
}
const service = await startRtcTokenService({
  port: Number(values.port),
  homeserverUrl: values.homeserver,
  serverName: values['server-name'],
  adminToken: RTC_TOKEN_ADMIN_TOKEN || null,
  livekit: { url: LIVEKIT_URL, apiKey: LIVEKIT_KEY, apiSecret: LIVEKIT_SECRET },
});
console.log(`token service on ${service.url}; homeserver.yaml members:`);
console.log(JSON.stringify(synapseRtcConfig(service.url), null, 2));
const stop = () => void service.close().then(() => process.exit(0));
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
