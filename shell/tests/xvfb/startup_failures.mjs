#!/usr/bin/env node
// Start-up failures of the shell that need no display: each ends the process
// with status 101 and its message.
import { parseArgs } from 'node:util';
import { runShell, scratchHome, shellEnv } from './harness.mjs';

const { values } = parseArgs({ options: { shell: { type: 'string' } } });
const home = scratchHome('veyra-startup-');
const cases = [
  {
    name: 'a configuration that cannot be built ends with status 101',
    env: { VEYRA_TEST_UPDATER_PUBKEY: 'not a minisign key' },
    message: 'the generated configuration failed during creation: the update public key is not a minisign Ed25519 key',
  },
  {
    name: 'no display: "error while running Veyra"',
    env: {},
    message: 'error while running Veyra: cannot open a display',
  },
];

let failed = 0;
try {
  for (const c of cases) {
    const env = shellEnv({ ...home.env, ...c.env });
    delete env.DISPLAY;
    const result = await runShell(values.shell, env, { timeoutMs: 60_000 });
    const ok = result.code === 101 && result.stderr.includes(c.message);
    if (!ok) failed += 1;
    console.log(`${ok ? 'ok' : 'not ok'} - ${c.name}${ok ? '' : `: status ${result.code}, stderr ${result.stderr}`}`);
  }
} finally {
  home.remove();
}
process.exit(failed ? 1 : 0);
