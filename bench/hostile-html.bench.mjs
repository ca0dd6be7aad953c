// A longer random search for markup that breaks the message renderer: the
// generated-HTML property test with a fresh seed and many more cases than
// `make test` runs. Prints the seed so a failure can be replayed with
// VEYRA_FUZZ_SEED=<seed>.
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('..', import.meta.url));
const runs = Number(process.env.VEYRA_FUZZ_RUNS ?? 40_000);
const started = performance.now();
const result = spawnSync('npx', ['vitest', 'run', 'src/app/entities/message/render/hostileHtml.property.test.tsx', '-t', 'generated'], {
  cwd: root,
  env: { ...process.env, VEYRA_FUZZ_RUNS: String(runs) },
  encoding: 'utf8',
});
const output = `${result.stdout}\n${result.stderr}`;
const seed = /seed (\d+)/.exec(output)?.[1] ?? 'unknown';
const seconds = ((performance.now() - started) / 1000).toFixed(1);
if (result.status === 0) {
  console.log(`hostile HTML property run: ${runs} random cases, seed ${seed}, no failure (${seconds} s)`);
} else {
  console.log(output.split('\n').filter((l) => /Counterexample|Error|seed/.test(l)).slice(0, 20).join('\n'));
  console.log(`hostile HTML property run: FAILED with seed ${seed} (replay with VEYRA_FUZZ_SEED=${seed})`);
  process.exit(1);
}
