#!/usr/bin/env node
// The build step packs a folder in which many files have the same bytes (a
// web build may ship copies of one asset under several names). Those files
// share one cache entry, which parallel compressors then write at the same
// moment; every run must still succeed and index every file.
import { spawnSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

const { values } = parseArgs({ options: { 'embed-gen': { type: 'string' } } });
const PAIRS = 150;
const RUNS = 3;

const root = mkdtempSync(join(tmpdir(), 'veyra-embed-gen-'));
let failed = 0;
try {
  const dist = join(root, 'dist');
  mkdirSync(dist);
  writeFileSync(join(dist, 'index.html'), '<!doctype html><html><head></head><body></body></html>\n');
  // Neighbouring names, so that the two copies are taken up by different threads at once.
  for (let i = 0; i < PAIRS; i += 1) {
    const bytes = randomBytes(3000).toString('base64');
    writeFileSync(join(dist, `copy-${i}-a.txt`), bytes);
    writeFileSync(join(dist, `copy-${i}-b.txt`), bytes);
  }
  for (let run = 0; run < RUNS; run += 1) {
    const out = join(root, `run-${run}`);
    const cache = join(out, 'cache'); // fresh: every entry is written during this run
    const result = spawnSync(values['embed-gen'], ['--dist', dist, '--out', join(out, 'table.cpp'), '--blob',
      join(out, 'table.bin'), '--cache', cache, '--version', '0.0.0', '--platform', 'linux', '--web', '0.0.0'],
    { encoding: 'utf8' });
    const table = result.status === 0 ? readFileSync(join(out, 'table.cpp'), 'utf8') : '';
    const indexed = (table.match(/"\/copy-\d+-[ab]\.txt"/g) ?? []).length;
    const leftovers = result.status === 0 ? readdirSync(cache).filter((name) => name.includes('.tmp')) : [];
    const ok = result.status === 0 && indexed === 2 * PAIRS && leftovers.length === 0;
    if (!ok) failed += 1;
    console.log(`${ok ? 'ok' : 'not ok'} - run ${run + 1}: status ${result.status ?? result.signal}, ` +
      `${indexed} of ${2 * PAIRS} copies indexed, ${leftovers.length} temporary files left`);
    if (!ok) console.log(result.stderr);
  }
} finally {
  rmSync(root, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
