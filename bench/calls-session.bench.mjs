#!/usr/bin/env node
// The conference session machine fed 1,000 membership events (a busy room:
// 200 members, each publishing, renewing and leaving), as the room-state
// listener feeds it: JSON text in, actions out. Median of several runs.
// Prints one figure per line.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { rolldown } from 'rolldown';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const EVENTS = 1_000;
const RUNS = 21;
const GOAL_MS = 5;

const out = mkdtempSync(join(tmpdir(), 'veyra-bench-session-'));
try {
  const bundle = await rolldown({ input: join(root, 'src/app/features/conference/sdk/index.ts'), logLevel: 'silent' });
  await bundle.write({ dir: out, format: 'esm', entryFileNames: 'sdk.mjs' });
  const { VeyraGroupCallSession } = await import(pathToFileURL(join(out, 'sdk.mjs')).href);

  const CALL = 'c0ffee';
  const T0 = 1_800_000_000_000;
  // Pre-serialised as the listener hands them over.
  const events = Array.from({ length: EVENTS }, (_, i) => {
    const user = `@member${i % 200}:example.org`;
    const leaving = i % 5 === 4;
    const content = leaving
      ? { 'm.calls': [] }
      : { 'm.calls': [{ 'm.call_id': CALL, 'm.devices': [{ device_id: `DEV${i % 3}`, session_id: `s${i}`, expires_ts: T0 + 300_000 + i * 100, feeds: [{ purpose: 'm.usermedia' }] }] }] };
    return [user, JSON.stringify(content), T0 + i * 50];
  });

  // CPU time of this process is the figure: on a shared, loaded machine the
  // wall clock also counts the time other processes hold the cores.
  const times = [];
  const walls = [];
  let actions = 0;
  for (let run = 0; run < RUNS + 2; run++) {
    const session = VeyraGroupCallSession.fromState('!room:example.org', CALL, '@me:example.org', 'ME', 'sess', '{"m.type":"m.video"}', '@org:example.org', 12_000);
    session.enter(T0);
    const wallStart = performance.now();
    const cpuStart = process.cpuUsage();
    actions = 0;
    for (const [user, content, now] of events) actions += session.onMemberState(user, content, now).length;
    const cpu = process.cpuUsage(cpuStart);
    const wall = performance.now() - wallStart;
    session.free();
    // The first two runs warm the JIT.
    if (run >= 2) {
      times.push((cpu.user + cpu.system) / 1000);
      walls.push(wall);
    }
  }
  times.sort((a, b) => a - b);
  walls.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(`calls-session ${EVENTS} membership events through the session machine: median ${median.toFixed(2)} ms CPU (goal <= ${GOAL_MS} ms; min ${times[0].toFixed(2)}, max ${times.at(-1).toFixed(2)}; wall median ${walls[Math.floor(walls.length / 2)].toFixed(2)} ms)`);
  if (median > GOAL_MS || actions === 0) process.exitCode = 1;
} finally {
  rmSync(out, { recursive: true, force: true });
}
