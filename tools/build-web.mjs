#!/usr/bin/env node
// Builds the web client into VEYRA_DIST_DIR (default "dist") and writes the
// generated "config.json" beside it. Skips the build when neither the sources
// nor the endpoint settings changed since the last build into that folder.
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync, existsSync, readdirSync, statSync, mkdirSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { resolveEndpoints, clientConfigFor } from './endpoints.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const outDir = resolve(root, process.env.VEYRA_DIST_DIR || 'dist');
const force = process.argv.includes('--force');

const INPUTS = ['src', 'locales', 'public', 'index.html', 'vite.config.ts', 'package-lock.json', 'tools/endpoints.mjs', 'tools/build-web.mjs'];

function hashTree(hash, path) {
  if (!existsSync(path)) return;
  const st = statSync(path);
  if (st.isDirectory()) {
    for (const name of readdirSync(path).sort()) {
      if (name === 'node_modules' || name.endsWith('.test.ts') || name.endsWith('.test.tsx')) continue;
      hashTree(hash, join(path, name));
    }
  } else {
    hash.update(path.slice(root.length));
    hash.update(readFileSync(path));
  }
}

export function inputHash(env = process.env) {
  const hash = createHash('sha256');
  for (const p of INPUTS) hashTree(hash, join(root, p));
  hash.update(JSON.stringify(resolveEndpoints(env)));
  hash.update(JSON.stringify(clientConfigFor(resolveEndpoints(env), env)));
  // Other build-time switches read by vite.config.ts.
  for (const k of ['VEYRA_TEST_HOOKS', 'VEYRA_SENTRY_ENVIRONMENT', 'VEYRA_SENTRY_RELEASE', 'VEYRA_SENTRY_TRACES_SAMPLE_RATE']) {
    hash.update(`${k}=${env[k] ?? ''};`);
  }
  return hash.digest('hex');
}

/** The service worker, "/sw.js": one classic script beside the bundle, stamped with the web version. */
async function buildServiceWorker(build, out) {
  const { version } = JSON.parse(readFileSync(join(root, 'package.json'), 'utf8'));
  await build({
    root,
    configFile: false,
    logLevel: 'warn',
    define: { __VEYRA_WEB_VERSION__: JSON.stringify(version) },
    build: {
      outDir: out,
      emptyOutDir: false,
      copyPublicDir: false,
      target: 'es2022',
      sourcemap: false,
      lib: { entry: join(root, 'src/serviceWorker/worker.ts'), formats: ['iife'], name: 'veyraServiceWorker', fileName: () => 'sw.js' },
    },
  });
}

export async function buildWeb({ env = process.env, out = outDir, quiet = false } = {}) {
  const stampFile = join(out, '.build-hash');
  const want = inputHash(env);
  if (!force && existsSync(stampFile) && readFileSync(stampFile, 'utf8') === want) {
    if (!quiet) console.log(`[build-web] ${out} is up to date`);
    return out;
  }
  const { build } = await import('vite');
  const saved = { ...process.env };
  Object.assign(process.env, env, { VEYRA_DIST_DIR: out });
  try {
    await build({ root, configFile: join(root, 'vite.config.ts'), logLevel: quiet ? 'warn' : 'info' });
    await buildServiceWorker(build, out);
  } finally {
    for (const k of Object.keys(process.env)) if (!(k in saved)) delete process.env[k];
    Object.assign(process.env, saved);
  }
  mkdirSync(out, { recursive: true });
  const config = clientConfigFor(resolveEndpoints(env), env);
  writeFileSync(join(out, 'config.json'), JSON.stringify(config, null, 2) + '\n');
  writeFileSync(stampFile, want);
  return out;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  buildWeb().catch((err) => {
    console.error(err);
    process.exit(1);
  });
}
