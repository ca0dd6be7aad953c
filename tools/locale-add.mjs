#!/usr/bin/env node
// Adds texts to locales/en.json without racing other writers:
//   node tools/locale-add.mjs fragment.json      (or "-" for stdin)
// The fragment has the catalogue's shape: { "section": { "key": "text" } }.
// Existing keys with a different text are reported and left alone unless
// --replace is given. The file is locked while it is read and rewritten.
import { openSync, closeSync, readFileSync, writeFileSync, renameSync, unlinkSync, existsSync, statSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const catalogue = join(root, 'locales/en.json');
const lockFile = `${catalogue}.lock`;
const args = process.argv.slice(2);
const replace = args.includes('--replace');
const src = args.find((a) => !a.startsWith('--'));
if (!src) {
  console.error('usage: locale-add.mjs FRAGMENT.json|- [--replace]');
  process.exit(2);
}
const fragment = JSON.parse(readFileSync(src === '-' ? 0 : src, 'utf8'));

async function lock() {
  for (let i = 0; i < 600; i++) {
    try {
      return openSync(lockFile, 'wx');
    } catch {
      // A lock older than a minute belongs to a writer that died.
      try { if (Date.now() - statSync(lockFile).mtimeMs > 60000) unlinkSync(lockFile); } catch { /* gone */ }
      await new Promise((r) => setTimeout(r, 50));
    }
  }
  throw new Error('could not lock locales/en.json');
}

const fd = await lock();
try {
  const cat = existsSync(catalogue) ? JSON.parse(readFileSync(catalogue, 'utf8')) : {};
  let added = 0;
  const clashes = [];
  for (const [section, texts] of Object.entries(fragment)) {
    if (typeof texts !== 'object' || texts === null) throw new Error(`section ${section} must be an object`);
    cat[section] ??= {};
    for (const [key, text] of Object.entries(texts)) {
      if (typeof text !== 'string') throw new Error(`${section}.${key} must be a string`);
      const had = cat[section][key];
      if (had === undefined) added += 1;
      else if (had !== text) {
        if (!replace) { clashes.push(`${section}.${key}: has ${JSON.stringify(had)}, wanted ${JSON.stringify(text)}`); continue; }
      }
      cat[section][key] = text;
    }
  }
  const tmp = `${catalogue}.${process.pid}.tmp`;
  writeFileSync(tmp, JSON.stringify(cat, null, 2) + '\n');
  renameSync(tmp, catalogue);
  console.log(`added ${added} text(s)`);
  if (clashes.length) {
    console.error(`kept existing texts (use --replace to overwrite):\n${clashes.join('\n')}`);
    process.exitCode = 1;
  }
} finally {
  closeSync(fd);
  unlinkSync(lockFile);
}
