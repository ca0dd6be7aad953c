#!/usr/bin/env node
// Sums the reports of every suite into one line: "N passed, N failed[, N skipped]".
// A suite that failed without leaving a report counts as one failure.
import { existsSync, readFileSync } from 'node:fs';

const [, , resultsDir = 'test-results'] = process.argv;
let passed = 0;
let failed = 0;
let skipped = 0;
const notes = [];

function status(name) {
  const f = `${resultsDir}/${name}.status`;
  return existsSync(f) ? Number(readFileSync(f, 'utf8').trim()) : null;
}

function ctest() {
  const f = `${resultsDir}/ctest-junit.xml`;
  if (!existsSync(f)) return false;
  const xml = readFileSync(f, 'utf8');
  for (const m of xml.matchAll(/<testcase\b[^>]*\bstatus="(\w+)"/g)) {
    if (m[1] === 'run') passed += 1;
    else if (m[1] === 'fail') failed += 1;
    else skipped += 1;
  }
  return true;
}

function vitest() {
  const f = `${resultsDir}/vitest-report.json`;
  if (!existsSync(f)) return false;
  const r = JSON.parse(readFileSync(f, 'utf8'));
  passed += r.numPassedTests;
  failed += r.numFailedTests;
  skipped += r.numPendingTests + (r.numTodoTests ?? 0);
  // Files that failed to load have no tests but fail the suite.
  const broken = (r.testResults ?? []).filter((t) => t.status === 'failed' && (t.assertionResults ?? []).length === 0);
  failed += broken.length;
  return true;
}

function playwright() {
  const f = `${resultsDir}/e2e-report.json`;
  if (!existsSync(f)) return false;
  const r = JSON.parse(readFileSync(f, 'utf8'));
  passed += r.stats.expected + r.stats.flaky;
  failed += r.stats.unexpected;
  skipped += r.stats.skipped;
  failed += (r.errors ?? []).length;
  return true;
}

for (const [name, read] of [['ctest', ctest], ['vitest', vitest], ['e2e', playwright]]) {
  const code = status(name);
  if (code === null) continue; // suite not run
  const had = read();
  if (!had && code !== 0) {
    failed += 1;
    notes.push(`${name}: exited with ${code} and left no report`);
  }
}

for (const n of notes) console.log(n);
console.log(`${passed} passed, ${failed} failed${skipped ? `, ${skipped} skipped` : ''}`);
process.exit(failed > 0 ? 1 : 0);
