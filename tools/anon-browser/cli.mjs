#!/usr/bin/env node
// Runs the anonymous-browser stand-in on its own:
//   node tools/anon-browser/cli.mjs [--port 8093] [--homeserver http://127.0.0.1:8008] [--fps 4]
// It draws the pages it is sent to; nothing is fetched from the network.
import { parseArgs } from 'node:util';
import { startAnonBrowser } from './anon-browser.mjs';

const { values } = parseArgs({
  options: {
    port: { type: 'string', default: '8093' },
    homeserver: { type: 'string', default: 'http://127.0.0.1:8008' },
    fps: { type: 'string', default: '4' },
  },
});
const service = await startAnonBrowser({ port: Number(values.port), homeserverUrl: values.homeserver, fps: Number(values.fps) || 4 });
console.log(`Anonymous browser: ${service.url}  (tokens checked at ${values.homeserver})`);
const stop = async () => {
  await service.close();
  process.exit(0);
};
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
