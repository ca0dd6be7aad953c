#!/usr/bin/env node
// Starts coturn alone on loopback: node tools/coturn/cli.mjs [--port 3478] [--data DIR]
// Prints the homeserver.yaml members that point Synapse at it.
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { ROOT } from '../homeserver/homeserver.mjs';
import { startCoturn, synapseTurnConfig } from './coturn.mjs';

const { values } = parseArgs({ options: { port: { type: 'string', default: '3478' }, data: { type: 'string', default: join(ROOT, '.cache/coturn') } } });
const turn = await startCoturn({ port: Number(values.port), dataDir: values.data });
console.log(JSON.stringify(synapseTurnConfig(turn), null, 2));
console.log(`coturn listening on 127.0.0.1:${turn.port} (log ${turn.logFile}); Ctrl+C stops it`);
const stop = () => void turn.stop().then(() => process.exit(0));
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
