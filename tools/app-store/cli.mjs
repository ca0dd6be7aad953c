#!/usr/bin/env node
// Runs the app store stand-in on its own:
//   node tools/app-store/cli.mjs [--port 8091] [--fixtures]
// It signs with the demo key (.cache/app-signing/demo-key.json), so a client
// built with VEYRA_STORE_SIGNING_KEYS=$(node tools/app-signing/cli.mjs demo-public-key)
// runs its apps.
import { parseArgs } from 'node:util';
import { demoSigningKey } from '../app-signing/cli.mjs';
import { startAppStore } from './app-store.mjs';

const { values } = parseArgs({ options: { port: { type: 'string', default: '8091' }, fixtures: { type: 'boolean', default: false } } });
const store = await startAppStore({ port: Number(values.port), key: demoSigningKey(), fixtures: values.fixtures });
console.log(`App store:   ${store.url}  (${store.appIds.length} apps)`);
console.log(`Signing key: ${store.publicKey}`);
const stop = async () => {
  await store.close();
  process.exit(0);
};
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
