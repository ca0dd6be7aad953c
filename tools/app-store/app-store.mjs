// Stand-in for the maker's app store: the catalogue, categories and
// recommendations, each app's manifest, icon, locales and bundle, the store's
// signature record of every bundle and its public signing key.
//
// Apps are single-file ES modules (apps/<id>/App.jsx) that import React by its
// standard names; they are compiled and signed when the store starts. With
// `fixtures` the store also serves the test apps of fixtures/<id>, some of
// which it serves wrongly on purpose (see `fixture.serve` in their app.json).
import { createServer } from 'node:http';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { transformWithOxc } from 'vite';
import { generateSigningKey, signBundle } from '../app-signing/signing.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));
export const APPS_DIR = join(HERE, 'apps');
export const FIXTURES_DIR = join(HERE, 'fixtures');

const JSON_TYPE = 'application/json; charset=utf-8';
const CORS = { 'access-control-allow-origin': '*', 'access-control-allow-headers': 'content-type', 'cache-control': 'no-store' };

/** Compiles an app's single source file into an ES module that imports React by its standard names. */
export async function compileApp(source, file = 'App.jsx') {
  const out = await transformWithOxc(source, file, { jsx: { runtime: 'automatic' }, sourcemap: false });
  return out.code;
}

/** Pads a bundle with a trailing comment up to `size` bytes (benchmarks). */
function padBundle(code, size) {
  const missing = size - Buffer.byteLength(code);
  if (missing <= 0) return code;
  const line = `// ${'x'.repeat(94)}\n`;
  return code + '\n' + line.repeat(Math.ceil(missing / line.length));
}

async function readApp(dir, id) {
  const info = JSON.parse(readFileSync(join(dir, 'app.json'), 'utf8'));
  const manifest = JSON.parse(readFileSync(join(dir, 'manifest.json'), 'utf8'));
  const sourceFile = existsSync(join(dir, 'App.jsx')) ? 'App.jsx' : 'bundle.js';
  const source = readFileSync(join(dir, sourceFile), 'utf8');
  let bundle = sourceFile === 'App.jsx' ? await compileApp(source, `${id}/App.jsx`) : source;
  if (info.fixture?.padTo) bundle = padBundle(bundle, info.fixture.padTo);
  const icon = existsSync(join(dir, 'icon.svg')) ? readFileSync(join(dir, 'icon.svg')) : defaultIcon(info.name ?? id);
  const locales = new Map();
  if (existsSync(join(dir, 'locales'))) {
    for (const file of readdirSync(join(dir, 'locales'))) {
      if (file.endsWith('.json')) locales.set(file.slice(0, -5), readFileSync(join(dir, 'locales', file)));
    }
  }
  return { id, info, manifest, bundle, icon, locales };
}

function defaultIcon(name) {
  const letter = String(name).trim().charAt(0).toUpperCase() || '?';
  return Buffer.from(
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64"><rect width="64" height="64" rx="14" fill="#3b82f6"/>` +
      `<text x="32" y="42" font-family="sans-serif" font-size="30" fill="#fff" text-anchor="middle">${letter.replace(/[<&>]/g, '')}</text></svg>`,
  );
}

async function loadApps(dirs) {
  const apps = new Map();
  for (const base of dirs) {
    if (!existsSync(base)) continue;
    for (const id of readdirSync(base).sort()) {
      if (existsSync(join(base, id, 'app.json'))) apps.set(id, await readApp(join(base, id), id));
    }
  }
  return apps;
}

/** The catalogue record of an app; the icon is given relative to the store (the client makes it absolute). */
function catalogueRecord(app) {
  const { info, id } = app;
  return {
    id,
    name: info.name,
    version: info.version,
    type: info.type ?? 'standalone',
    icon: `/bundles/${id}/icon.svg`,
    author: info.author ?? '',
    description: info.description ?? '',
    category: info.category ?? 'utilities',
    permissions: info.permissions ?? [],
  };
}

const EXTRA_CATEGORIES = ['utilities', 'design', 'games', 'productivity', 'security', 'social', 'media', 'developer', 'science'];

/** Catalogue-only records (no bundle) that make a large store for benchmarks. */
export function extraCatalogue(count) {
  return Array.from({ length: count }, (_, i) => {
    const n = String(i + 1).padStart(3, '0');
    return {
      id: `bench.catalogue.app${n}`,
      name: `Catalogue App ${n}`,
      version: `1.${i % 10}.0`,
      type: i % 17 === 0 ? 'provider' : 'standalone',
      icon: `/bundles/bench.catalogue.app${n}/icon.svg`,
      author: `Maker ${(i % 23) + 1}`,
      description: `Synthetic catalogue entry number ${n} for a store of realistic size.`,
      category: EXTRA_CATEGORIES[i % EXTRA_CATEGORIES.length],
      permissions: i % 3 === 0 ? ['storage.read', 'storage.write'] : ['network.fetch'],
      recommended: i < 6 ? i + 1 : 0,
    };
  });
}

/**
 * Starts the store. `key` is the signing key pair (a fresh one when omitted);
 * `fixtures` adds the test apps; `extraApps` adds that many catalogue-only
 * records (benchmarks); `controlToken` enables the loopback control API under
 * "/_control/" (tests: swap the served key, read request counts).
 */
export async function startAppStore({ port = 0, host = '127.0.0.1', key = generateSigningKey(), fixtures = false, extraApps = 0, controlToken = null, slowMs = 11_000 } = {}) {
  const apps = await loadApps(fixtures ? [APPS_DIR, FIXTURES_DIR] : [APPS_DIR]);
  const extra = extraCatalogue(extraApps);
  const rogueKey = generateSigningKey();
  const state = { keyMode: 'trusted' };
  const counts = new Map();
  const timers = new Set();

  // Every signature is made up front, with both keys.
  const signatures = new Map();
  for (const app of apps.values()) {
    const serve = app.info.fixture?.serve;
    const signedId = serve === 'foreign-signature' ? app.info.fixture.signedAs : app.id;
    const sign = (k) => signBundle({ appId: signedId, version: app.info.version, bundle: app.bundle, key: k, omitVersion: app.info.fixture?.omitVersion === true });
    signatures.set(app.id, { trusted: sign(key), rogue: sign(rogueKey) });
  }
  const activeKey = () => (state.keyMode === 'rogue' ? rogueKey : key);

  const send = (res, status, body, type = JSON_TYPE, extra = {}) => {
    res.writeHead(status, { ...CORS, 'content-type': type, ...extra });
    res.end(typeof body === 'string' || Buffer.isBuffer(body) ? body : JSON.stringify(body));
  };

  function bundleResponse(res, app) {
    const serve = app.info.fixture?.serve;
    let body = Buffer.from(app.bundle, 'utf8');
    if (serve === 'tampered') {
      // One byte differs from what was signed.
      const at = body.indexOf('TAMPER-ME');
      body = Buffer.from(body);
      body[at >= 0 ? at : body.length >> 1] ^= 0x01;
    }
    if (serve === 'slow') {
      res.writeHead(200, { ...CORS, 'content-type': 'text/javascript; charset=utf-8' });
      const timer = setTimeout(() => {
        timers.delete(timer);
        res.end(body);
      }, slowMs);
      timers.add(timer);
      res.on('close', () => clearTimeout(timer));
      return;
    }
    send(res, 200, body, 'text/javascript; charset=utf-8');
  }

  function signatureResponse(res, app) {
    const serve = app.info.fixture?.serve;
    if (serve === 'unsigned') return send(res, 404, { error: 'not found' });
    const record = signatures.get(app.id)[state.keyMode];
    if (serve === 'html-signature') return send(res, 200, `<!doctype html><pre>${JSON.stringify(record)}</pre>`, 'text/html; charset=utf-8');
    return send(res, 200, record);
  }

  function control(req, res, path, body) {
    if (!controlToken || req.headers['x-control-token'] !== controlToken) return send(res, 403, { error: 'forbidden' });
    if (path === '/_control/stats') return send(res, 200, { requests: Object.fromEntries(counts) });
    if (path === '/_control/key' && req.method === 'POST') {
      state.keyMode = body?.mode === 'rogue' ? 'rogue' : 'trusted';
      return send(res, 200, { mode: state.keyMode });
    }
    return send(res, 404, { error: 'not found' });
  }

  const server = createServer((req, res) => {
    const url = new URL(req.url ?? '/', 'http://store');
    const path = url.pathname;
    counts.set(path, (counts.get(path) ?? 0) + 1);
    if (req.method === 'OPTIONS') return send(res, 204, '');
    if (path.startsWith('/_control/')) {
      let raw = '';
      req.on('data', (chunk) => {
        raw += chunk;
        if (raw.length > 10_000) req.destroy();
      });
      req.on('end', () => {
        let body = null;
        try {
          body = raw ? JSON.parse(raw) : null;
        } catch {
          /* no body */
        }
        control(req, res, path, body);
      });
      return;
    }
    if (req.method !== 'GET' && req.method !== 'HEAD') return send(res, 405, { error: 'method not allowed' });
    const listed = [...apps.values()].filter((app) => !app.info.fixture?.unlisted);
    const catalogue = [...listed.map((app) => ({ ...catalogueRecord(app), recommended: app.info.recommended })), ...extra];
    const strip = ({ recommended: _r, ...record }) => record;

    if (path === '/api/apps') return send(res, 200, { apps: catalogue.map(strip) });
    if (path === '/api/apps/recommended') {
      // In the operators' order: a number ranks, `true` comes after the ranked ones.
      const limit = Math.max(0, Number(url.searchParams.get('limit') ?? 6) || 0);
      const rank = (r) => (typeof r === 'number' ? r : 1000);
      const picked = catalogue.filter((a) => a.recommended).sort((a, b) => rank(a.recommended) - rank(b.recommended));
      return send(res, 200, { apps: picked.slice(0, limit).map(strip) });
    }
    if (path === '/api/apps/meta/categories') {
      const counted = new Map();
      for (const app of catalogue) counted.set(app.category, (counted.get(app.category) ?? 0) + 1);
      return send(res, 200, { categories: [...counted].map(([category, count]) => ({ category, count })) });
    }
    if (path === '/api/security/public-key') return send(res, 200, { publicKey: activeKey().publicKey, keyId: activeKey().keyId });

    const details = path.match(/^\/api\/apps\/([^/]+)$/);
    if (details) {
      const app = apps.get(decodeURIComponent(details[1]));
      return app ? send(res, 200, catalogueRecord(app)) : send(res, 404, { error: 'unknown app' });
    }

    const file = path.match(/^\/bundles\/([^/]+)\/(bundle\.js|manifest\.json|icon\.svg|signature|locales\/([^/]+)\.json)$/);
    if (!file) return send(res, 404, { error: 'not found' });
    const extraRecord = file[2] === 'icon.svg' ? extra.find((r) => r.id === decodeURIComponent(file[1])) : undefined;
    if (extraRecord) return send(res, 200, defaultIcon(extraRecord.name), 'image/svg+xml');
    const app = apps.get(decodeURIComponent(file[1]));
    if (!app) return send(res, 404, { error: 'unknown app' });
    switch (file[2]) {
      case 'bundle.js':
        return bundleResponse(res, app);
      case 'manifest.json':
        return send(res, 200, app.manifest);
      case 'icon.svg':
        return send(res, 200, app.icon, 'image/svg+xml');
      case 'signature':
        return signatureResponse(res, app);
      default: {
        const locale = app.locales.get(decodeURIComponent(file[3]));
        return locale ? send(res, 200, locale) : send(res, 404, { error: 'no such locale' });
      }
    }
  });
  await new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, host, ok);
  });
  const url = `http://${host}:${server.address().port}`;

  return {
    url,
    publicKey: key.publicKey,
    keyId: key.keyId,
    appIds: [...apps.keys()],
    bundleOf: (id) => apps.get(id)?.bundle,
    requestCount: (path) => counts.get(path) ?? 0,
    setKeyMode(mode) {
      state.keyMode = mode;
    },
    async close() {
      for (const timer of timers) clearTimeout(timer);
      server.closeAllConnections?.();
      await new Promise((ok) => server.close(ok));
    },
  };
}

