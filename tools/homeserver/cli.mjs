#!/usr/bin/env node
// Usage:
//   node tools/homeserver/cli.mjs start [--port 8008] [--data DIR] [--fresh]
//   node tools/homeserver/cli.mjs stop|reset [--data DIR]
//   node tools/homeserver/cli.mjs register USER PASSWORD [--admin] [--data DIR]
import { parseArgs } from 'node:util';
import { rmSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT, startHomeserver, stopHomeserver, registerUser, handleFor } from './homeserver.mjs';

const { values, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    port: { type: 'string', default: '8008' },
    data: { type: 'string', default: join(ROOT, '.cache/homeserver') },
    fresh: { type: 'boolean', default: false },
    admin: { type: 'boolean', default: false },
  },
});
const [cmd, ...args] = positionals;

try {
  switch (cmd) {
    case 'start': {
      const hs = await startHomeserver({ port: Number(values.port), dataDir: values.data, fresh: values.fresh, detached: true });
      console.log(`homeserver ready at ${hs.url} (server name ${hs.serverName}); log: ${hs.logFile}`);
      process.exit(0);
    }
    case 'stop':
      console.log((await stopHomeserver(values.data)) ? 'stopped' : 'not running');
      break;
    case 'reset':
      await stopHomeserver(values.data);
      rmSync(values.data, { recursive: true, force: true });
      console.log('reset');
      break;
    case 'register': {
      const [username, password] = args;
      if (!username || !password) throw new Error('usage: register USER PASSWORD [--admin]');
      const user = await registerUser(handleFor(values.data), { username, password, admin: values.admin });
      console.log(user.userId);
      break;
    }
    default:
      console.error('usage: cli.mjs start|stop|reset|register');
      process.exit(2);
  }
} catch (err) {
  console.error(`[homeserver] ${err.message}`);
  process.exit(1);
}
