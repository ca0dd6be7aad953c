import { mkdtempSync, mkdirSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliDecompressSync } from 'node:zlib';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

const dir = mkdtempSync(join(tmpdir(), 'serve-static-'));
process.env.VEYRA_BROTLI_CACHE = join(dir, 'brotli-cache');
const { acceptsBrotli, precompressAssets, serveStatic } = await import('./serve-static.mjs');

const script = `export const data = ${JSON.stringify('x'.repeat(5000))};\n`;
let server;

beforeAll(async () => {
  mkdirSync(join(dir, 'dist/assets'), { recursive: true });
  writeFileSync(join(dir, 'dist/index.html'), `<!doctype html><title>t</title>${'<p>hello</p>'.repeat(100)}`);
  writeFileSync(join(dir, 'dist/assets/main-abc123.js'), script);
  writeFileSync(join(dir, 'dist/assets/logo-def456.png'), Buffer.alloc(4000, 7));
  server = await serveStatic({ dir: join(dir, 'dist') });
});
afterAll(async () => {
  await server.close();
  rmSync(dir, { recursive: true, force: true });
});

async function get(path, encoding) {
  const res = await fetch(`${server.url}${path}`, { headers: encoding ? { 'accept-encoding': encoding } : {} });
  // fetch would decode brotli itself: read the raw bytes through a second, undecoded request.
  const raw = await new Promise((resolve, reject) => {
    import('node:http').then(({ get: httpGet }) =>
      httpGet(`${server.url}${path}`, { headers: encoding ? { 'accept-encoding': encoding } : {} }, (answer) => {
        const chunks = [];
        answer.on('data', (c) => chunks.push(c));
        answer.on('end', () => resolve(Buffer.concat(chunks)));
      }).on('error', reject),
    );
  });
  return { res, raw };
}

describe('serve-static', () => {
  it.each([
    ['br', true],
    ['gzip, deflate, br', true],
    ['br;q=0', false],
    ['gzip', false],
    ['', false],
    [undefined, false],
  ])('Accept-Encoding %j admits brotli: %s', (header, expected) => {
    expect(acceptsBrotli(header)).toBe(expected);
  });

  it('sends a hashed file brotli-compressed from its cached copy, with a year of immutable caching', async () => {
    await precompressAssets(join(dir, 'dist'));
    const { res, raw } = await get('/assets/main-abc123.js', 'gzip, br');
    expect(res.headers.get('content-encoding')).toBe('br');
    expect(res.headers.get('cache-control')).toBe('public, max-age=31536000, immutable');
    expect(res.headers.get('vary')).toBe('Accept-Encoding');
    expect(brotliDecompressSync(raw).toString()).toBe(script);
    expect(raw.length).toBeLessThan(script.length / 10);
  });

  it('sends plain bytes to a client without brotli, and never compresses images', async () => {
    const plain = await get('/assets/main-abc123.js', 'gzip');
    expect(plain.res.headers.get('content-encoding')).toBeNull();
    expect(plain.raw.toString()).toBe(script);
    const image = await get('/assets/logo-def456.png', 'br');
    expect(image.res.headers.get('content-encoding')).toBeNull();
    expect(image.raw.length).toBe(4000);
  });

  it('compresses the start page as it is sent and keeps it uncached, also at a client route', async () => {
    const { res, raw } = await get('/im', 'br');
    expect(res.headers.get('content-encoding')).toBe('br');
    expect(res.headers.get('cache-control')).toBe('no-cache');
    expect(brotliDecompressSync(raw).toString()).toContain('<title>t</title>');
  });
});
