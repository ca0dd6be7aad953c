import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { verifyRecord } from '../app-signing/signing.mjs';
import { startAppStore } from './app-store.mjs';

let store;
const get = (path, headers = {}) => fetch(store.url + path, { headers });

beforeAll(async () => {
  store = await startAppStore({ fixtures: true, controlToken: 'secret', slowMs: 50 });
});
afterAll(() => store.close());

describe('app store stand-in', () => {
  it('serves the catalogue with store-relative icons and signed, verifiable bundles', async () => {
    const { apps } = await (await get('/api/apps')).json();
    const notes = apps.find((a) => a.id === 'io.veyra.notes');
    expect(notes).toMatchObject({ name: 'Notes', icon: '/bundles/io.veyra.notes/icon.svg', permissions: ['crypto.secureStore', 'user.profile.read'] });
    const bundle = await (await get('/bundles/io.veyra.notes/bundle.js')).text();
    expect(bundle).toMatch(/from "react"/);
    const signature = await get('/bundles/io.veyra.notes/signature');
    expect(signature.headers.get('content-type')).toContain('application/json');
    const { publicKey } = await (await get('/api/security/public-key')).json();
    expect(publicKey).toBe(store.publicKey);
    expect(verifyRecord(bundle, await signature.json(), publicKey)).toBe(true);
  });

  it('serves its faulty fixtures as described', async () => {
    const tampered = Buffer.from(await (await get('/bundles/test.tampered/bundle.js')).arrayBuffer());
    const original = Buffer.from(store.bundleOf('test.tampered'));
    expect(tampered.length).toBe(original.length);
    expect(tampered.filter((byte, i) => byte !== original[i])).toHaveLength(1);
    expect((await get('/bundles/test.unsigned/signature')).status).toBe(404);
    expect((await get('/bundles/test.htmlsig/signature')).headers.get('content-type')).toContain('text/html');
    const foreign = await (await get('/bundles/test.foreign/signature')).json();
    expect(foreign.appId).toBe('test.probe');
    expect(verifyRecord(store.bundleOf('test.foreign'), foreign, store.publicKey)).toBe(true);
    expect((await (await get('/bundles/test.bench.big/bundle.js')).arrayBuffer()).byteLength).toBeGreaterThanOrEqual(2 * 1024 * 1024);
  });

  it('answers the control API only with its token; a rogue key signs and serves another key', async () => {
    expect((await get('/_control/stats')).status).toBe(403);
    const swap = (mode) => fetch(`${store.url}/_control/key`, { method: 'POST', headers: { 'x-control-token': 'secret' }, body: JSON.stringify({ mode }) });
    await swap('rogue');
    const { publicKey } = await (await get('/api/security/public-key')).json();
    expect(publicKey).not.toBe(store.publicKey);
    const record = await (await get('/bundles/test.probe/signature')).json();
    expect(verifyRecord(store.bundleOf('test.probe'), record, publicKey)).toBe(true);
    await swap('trusted');
    expect(store.requestCount('/api/security/public-key')).toBeGreaterThanOrEqual(2);
  });

  it('lists categories with their counts and the recommended apps in the operators\' order; extra records make a large store', async () => {
    const { categories } = await (await get('/api/apps/meta/categories')).json();
    const { apps } = await (await get('/api/apps')).json();
    const counted = Object.fromEntries(categories.map((c) => [c.category, c.count]));
    expect(counted.productivity).toBe(apps.filter((a) => a.category === 'productivity').length);
    const { apps: recommended } = await (await get('/api/apps/recommended?limit=6')).json();
    expect(recommended.map((a) => a.id)).toEqual(expect.arrayContaining(['dev.sample.converter', 'io.veyra.notes', 'dev.sample.roomnotes']));
    expect(recommended.every((a) => !('recommended' in a))).toBe(true);

    const big = await startAppStore({ extraApps: 500 });
    try {
      const all = (await (await fetch(`${big.url}/api/apps`)).json()).apps;
      expect(all.length).toBeGreaterThanOrEqual(500);
      const first = (await (await fetch(`${big.url}/api/apps/recommended?limit=3`)).json()).apps.map((a) => a.id);
      expect(first).toEqual(['bench.catalogue.app001', 'bench.catalogue.app002', 'bench.catalogue.app003']);
      expect((await fetch(`${big.url}/bundles/bench.catalogue.app042/icon.svg`)).headers.get('content-type')).toBe('image/svg+xml');
    } finally {
      await big.close();
    }
  });
});
