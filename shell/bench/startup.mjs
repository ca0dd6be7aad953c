// Measures the shell binary as built by `make build`: each run starts it with
// a fresh profile and VEYRA_STARTUP_TRACE=1, which prints when the start
// page's first script is about to run and when the page has loaded.
import { spawn } from 'node:child_process';
import { existsSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { performance } from 'node:perf_hooks';
import { parseArgs } from 'node:util';
import { scratchHome, shellEnv, startXvfb } from '../tests/xvfb/harness.mjs';

const { values } = parseArgs({ options: { shell: { type: 'string' }, runs: { type: 'string', default: '5' } } });
const RUNS = Number(values.runs);
const SETTLE_MS = 3000; // let the start page finish its own start-up work before measuring memory

if (!existsSync(values.shell)) {
  console.error(`no shell binary at ${values.shell} (run make build)`);
  process.exit(1);
}

// Every process below `pid`, itself included.
function processTree(pid) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {
      // the process ended meanwhile
    }
  }
  const tree = [];
  const queue = [pid];
  while (queue.length) {
    const next = queue.shift();
    tree.push(next);
    queue.push(...(children.get(next) ?? []));
  }
  return tree;
}

function pssKiB(pid) {
  try {
    const match = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

function runOnce(display, { measureMemory }) {
  const home = scratchHome('veyra-bench-');
  const env = shellEnv({ ...home.env, DISPLAY: display, VEYRA_STARTUP_TRACE: '1' });
  return new Promise((resolve, reject) => {
    const started = performance.now();
    const child = spawn(values.shell, [], { env, stdio: ['ignore', 'pipe', 'ignore'] });
    let firstScript = null;
    let buffer = '';
    const timer = setTimeout(() => finish(new Error('the start page did not load within 60 s')), 60_000);
    const finish = (error, result) => {
      clearTimeout(timer);
      const tree = processTree(child.pid);
      child.once('exit', async () => {
        // The next run starts only once every process of this one is gone.
        while (tree.some((pid) => existsSync(`/proc/${pid}`))) await new Promise((ok) => setTimeout(ok, 20));
        home.remove();
        error ? reject(error) : resolve(result);
      });
      if (child.exitCode !== null) child.emit('exit');
      else child.kill('SIGTERM');
    };
    child.stdout.on('data', (chunk) => {
      buffer += chunk;
      let newline;
      while ((newline = buffer.indexOf('\n')) >= 0) {
        const line = buffer.slice(0, newline);
        buffer = buffer.slice(newline + 1);
        if (firstScript === null && line.startsWith('[veyra] first-script')) {
          firstScript = performance.now() - started;
          if (!measureMemory) finish(null, { firstScript });
        } else if (measureMemory && line.startsWith('[veyra] loaded')) {
          setTimeout(() => {
            const pss = processTree(child.pid).reduce((sum, pid) => sum + pssKiB(pid), 0);
            finish(null, { firstScript, pssMiB: pss / 1024 });
          }, SETTLE_MS);
        }
      }
    });
    child.once('error', (error) => finish(error));
  });
}

const xvfb = await startXvfb();
try {
  await runOnce(xvfb.display, { measureMemory: false }); // warm the disk cache once, like a second launch after install
  const starts = [];
  for (let i = 0; i < RUNS; i += 1) starts.push((await runOnce(xvfb.display, { measureMemory: false })).firstScript);
  starts.sort((a, b) => a - b);
  const median = starts[Math.floor(starts.length / 2)];
  const memory = await runOnce(xvfb.display, { measureMemory: true });
  const size = statSync(values.shell).size / (1024 * 1024);
  console.log(`shell cold start to first script of the start page (ms, median of ${RUNS}): ${median.toFixed(0)}`);
  console.log(`shell PSS of the process tree with the start page loaded (MB): ${memory.pssMiB.toFixed(1)}`);
  console.log(`shell executable size (MB): ${size.toFixed(1)}`);
  console.error(`(start runs: ${starts.map((s) => s.toFixed(0)).join(', ')} ms)`);
} finally {
  await xvfb.stop();
}
