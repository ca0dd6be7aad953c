#!/usr/bin/env node
// Minimal static server for a built web client: exact content types
// (".wasm" as application/wasm), history-routing fallback to index.html,
// no path escapes out of the served folder. Files are sent brotli-compressed
// to a browser that accepts it: the hashed build files (assets/) from a cache
// of compressed copies made once at the highest quality (their names hold a
// content hash, so a copy never goes stale), small other files compressed as
// they are sent. Hashed files are cached by the browser for a year.
import { createServer } from 'node:http';
import { createReadStream, existsSync, statSync, readFileSync, mkdirSync, renameSync, writeFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { basename, dirname, extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { brotliCompress, brotliCompressSync, constants as zlibConstants } from 'node:zlib';

const here = dirname(fileURLToPath(import.meta.url));
/** Where the compressed copies of hashed build files are kept across runs. */
export const BROTLI_CACHE_DIR = process.env.VEYRA_BROTLI_CACHE ?? join(here, '..', '.cache', 'brotli');
const compressAsync = promisify(brotliCompress);
/** Types worth compressing (images, fonts and sounds are compressed already). */
const COMPRESSIBLE = new Set(['.html', '.js', '.mjs', '.css', '.json', '.wasm', '.svg', '.txt', '.map', '.webmanifest', '.ttf', '.ico']);
/** Other files up to this size are compressed as they are sent. */
const ON_THE_FLY_LIMIT = 512 * 1024;
const pending = new Map();

/** Whether the request's Accept-Encoding admits brotli. */
export function acceptsBrotli(header) {
  if (typeof header !== 'string') return false;
  return header.split(',').some((part) => {
    const [name, ...params] = part.trim().split(';');
    if (name.trim().toLowerCase() !== 'br') return false;
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    return !q || Number(q.slice(2)) > 0;
  });
}

function isHashedAsset(root, file) {
  return file.startsWith(join(root, 'assets') + sep);
}

function cachedCopyPath(file) {
  return join(BROTLI_CACHE_DIR, `${basename(file)}.br`);
}

/** Makes the compressed copy of one hashed file (once; concurrent callers share the work). */
export function compressAsset(file) {
  const target = cachedCopyPath(file);
  if (existsSync(target)) return Promise.resolve(target);
  let job = pending.get(target);
  if (!job) {
    job = (async () => {
      const bytes = await readFile(file);
      const compressed = await compressAsync(bytes, {
        params: { [zlibConstants.BROTLI_PARAM_QUALITY]: 11, [zlibConstants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
      });
      mkdirSync(BROTLI_CACHE_DIR, { recursive: true });
      const temp = `${target}.${process.pid}.tmp`;
      writeFileSync(temp, compressed);
      renameSync(temp, target);
      return target;
    })().finally(() => pending.delete(target));
    pending.set(target, job);
  }
  return job;
}

/** Compressed copies of every compressible hashed file of a build (a benchmark waits for them before it counts bytes). */
export async function precompressAssets(dir) {
  const { readdirSync } = await import('node:fs');
  const assets = join(resolve(dir), 'assets');
  if (!existsSync(assets)) return;
  for (const name of readdirSync(assets)) {
    if (COMPRESSIBLE.has(extname(name).toLowerCase())) await compressAsset(join(assets, name));
  }
}

export const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.jpeg': 'image/jpeg',
  '.gif': 'image/gif',
  '.webp': 'image/webp',
  '.ico': 'image/x-icon',
  '.woff': 'font/woff',
  '.woff2': 'font/woff2',
  '.ttf': 'font/ttf',
  '.mp3': 'audio/mpeg',
  '.ogg': 'audio/ogg',
  '.txt': 'text/plain; charset=utf-8',
  '.map': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
};

/**
 * Serves `dir` on 127.0.0.1:`port` (0 = any free port). `overrides` maps a
 * URL path to a function (req, res) => boolean that may answer instead.
 */
export function serveStatic({ dir, port = 0, host = '127.0.0.1', overrides = {} }) {
  const root = resolve(dir);
  const server = createServer((req, res) => {
    const url = new URL(req.url ?? '/', 'http://local');
    const handler = overrides[url.pathname];
    if (handler && handler(req, res)) return;
    let rel;
    try {
      rel = decodeURIComponent(url.pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    let file = normalize(join(root, rel));
    if (file !== root && !file.startsWith(root + sep)) {
      res.writeHead(403).end();
      return;
    }
    if (!existsSync(file) || statSync(file).isDirectory()) {
      // Unknown files with an extension are real 404s; everything else is a client route.
      if (extname(rel) && !existsSync(file)) {
        res.writeHead(404, { 'content-type': 'text/plain' }).end('not found');
        return;
      }
      file = join(root, 'index.html');
    }
    const ext = extname(file).toLowerCase();
    const type = CONTENT_TYPES[ext] ?? 'application/octet-stream';
    const hashed = isHashedAsset(root, file);
    const size = statSync(file).size;
    const headers = { 'content-type': type, 'cache-control': hashed ? 'public, max-age=31536000, immutable' : 'no-cache' };
    let body = null;
    let source = file;
    if (COMPRESSIBLE.has(ext) && size > 256) {
      headers.vary = 'Accept-Encoding';
      if (acceptsBrotli(req.headers['accept-encoding'])) {
        if (hashed) {
          const copy = cachedCopyPath(file);
          if (existsSync(copy)) {
            source = copy;
            headers['content-encoding'] = 'br';
          } else {
            // Sent plain this once; the copy is made in the background for the next request.
            compressAsset(file).catch(() => undefined);
          }
        } else if (size <= ON_THE_FLY_LIMIT) {
          body = brotliCompressSync(readFileSync(file), { params: { [zlibConstants.BROTLI_PARAM_QUALITY]: 5 } });
          headers['content-encoding'] = 'br';
        }
      }
    }
    headers['content-length'] = body ? body.length : statSync(source).size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') res.end();
    else if (body) res.end(body);
    else createReadStream(source).pipe(res);
  });
  return new Promise((res, rej) => {
    server.once('error', rej);
    server.listen(port, host, () => {
      const addr = server.address();
      res({
        url: `http://${host}:${addr.port}`,
        port: addr.port,
        close: () => new Promise((r) => { server.closeAllConnections?.(); server.close(() => r()); }),
      });
    });
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const dir = process.argv[2] ?? 'dist';
  const port = Number(process.argv[3] ?? 8080);
  serveStatic({ dir, port }).then((s) => console.log(`serving ${dir} at ${s.url}`));
}
