#!/usr/bin/env node
// The store's signing tool.
//
//   node tools/app-signing/cli.mjs keygen [--out key.json]
//   node tools/app-signing/cli.mjs public-key --key key.json
//   node tools/app-signing/cli.mjs sign --key key.json --app-id ID --version V --bundle bundle.js [--out signature]
//   node tools/app-signing/cli.mjs demo-public-key
//
// "demo-public-key" prints the public key of the local demo store (kept in
// .cache/app-signing/demo-key.json, made on first use): the value of
// VEYRA_STORE_SIGNING_KEYS for a client built against `make run`.
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { generateSigningKey, loadOrCreateSigningKey, signBundle } from './signing.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const DEMO_KEY_FILE = join(ROOT, '.cache/app-signing/demo-key.json');

export function demoSigningKey() {
  return loadOrCreateSigningKey(DEMO_KEY_FILE);
}

function main(argv) {
  const [command, ...rest] = argv;
  const { values } = parseArgs({
    args: rest,
    options: {
      out: { type: 'string' },
      key: { type: 'string' },
      'app-id': { type: 'string' },
      version: { type: 'string' },
      bundle: { type: 'string' },
    },
  });
  const write = (text) => (values.out ? writeFileSync(values.out, text, { mode: 0o600 }) : process.stdout.write(text));
  switch (command) {
    case 'keygen':
      write(`${JSON.stringify(generateSigningKey(), null, 2)}\n`);
      return;
    case 'public-key':
      process.stdout.write(`${JSON.parse(readFileSync(values.key, 'utf8')).publicKey}\n`);
      return;
    case 'sign': {
      if (!values.key || !values['app-id'] || !values.bundle) throw new Error('sign needs --key, --app-id and --bundle');
      const key = loadOrCreateSigningKey(values.key);
      const record = signBundle({ appId: values['app-id'], version: values.version, omitVersion: values.version === undefined, bundle: readFileSync(values.bundle), key });
      writeFileSync(values.out ?? 1, `${JSON.stringify(record, null, 2)}\n`);
      return;
    }
    case 'demo-public-key':
      process.stdout.write(`${demoSigningKey().publicKey}\n`);
      return;
    default:
      console.error('usage: cli.mjs keygen | public-key --key FILE | sign --key FILE --app-id ID [--version V] --bundle FILE | demo-public-key');
      process.exit(2);
  }
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  try {
    main(process.argv.slice(2));
  } catch (error) {
    console.error(error.message);
    process.exit(1);
  }
}
