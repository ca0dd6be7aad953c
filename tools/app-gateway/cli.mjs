#!/usr/bin/env node
// Runs the app gateway stand-in on its own:
//   node tools/app-gateway/cli.mjs [--port 8092] [--homeserver http://127.0.0.1:8008]
// Its proxies reach loopback addresses only.
import { parseArgs } from 'node:util';
import { startAppGateway } from './app-gateway.mjs';

const { values } = parseArgs({ options: { port: { type: 'string', default: '8092' }, homeserver: { type: 'string', default: 'http://127.0.0.1:8008' } } });
const gateway = await startAppGateway({ port: Number(values.port), homeserverUrl: values.homeserver });
console.log(`App gateway: ${gateway.url}  (tokens checked at ${values.homeserver})`);
const stop = async () => {
  await gateway.close();
  process.exit(0);
};
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
