import fc from 'fast-check';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { generateSigningKey, signBundle } from '../../../../../tools/app-signing/signing.mjs';
import { setLogLevel } from '../../observability/logger';
import type { BundleSignature, StoreSigningKey } from '../types';
import { markupFactory, reexportSource, rewriteBundleImports, withLegacyEntryPoints } from './hostModules';
import { LOADER_ERRORS, loadVeyraSysBundle, resetSigningKeyCache, type LoaderDeps } from './loadBundle';
import { calculateHash, signingPayload, verifyBundleSignature } from './verify';

beforeAll(() => setLogLevel('none'));

const KEY = generateSigningKey();
const OTHER_KEY = generateSigningKey();
const BUNDLE = 'import { jsx } from "react/jsx-runtime";\nexport default function App() { return jsx("p", { children: "hi ☃" }); }\n';
const record = (overrides: Partial<Parameters<typeof signBundle>[0]> = {}): BundleSignature =>
  signBundle({ appId: 'io.test.app', version: '1.0.0', bundle: BUNDLE, key: KEY, ...overrides });

describe('verification', () => {
  it('hashes the UTF-8 bytes in lower-case hex', async () => {
    expect(await calculateHash('abc')).toBe('sha256:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad');
    expect(await calculateHash(BUNDLE)).toBe(record().bundleHash);
  });

  it('signs the compact JSON of appId, version and bundleHash in that order, leaving out what is absent', () => {
    expect(signingPayload({ bundleHash: 'h', appId: 'a', version: 'v' })).toBe('{"appId":"a","version":"v","bundleHash":"h"}');
    expect(signingPayload({ appId: 'a', bundleHash: 'h' })).toBe('{"appId":"a","bundleHash":"h"}');
  });

  it.each<[string, () => [string, BundleSignature, string], boolean]>([
    ['the signed bundle', () => [BUNDLE, record(), KEY.publicKey], true],
    ['a record signed without a version', () => [BUNDLE, record({ omitVersion: true }), KEY.publicKey], true],
    ['one byte changed', () => [BUNDLE.replace('hi', 'hj'), record(), KEY.publicKey], false],
    ['another key', () => [BUNDLE, record(), OTHER_KEY.publicKey], false],
    ['a version added after signing', () => [BUNDLE, { ...record({ omitVersion: true }), version: '9' }, KEY.publicKey], false],
    ['an app id changed after signing', () => [BUNDLE, { ...record(), appId: 'io.test.other' }, KEY.publicKey], false],
    ['a signature that is not Base64', () => [BUNDLE, { ...record(), signature: '***' }, KEY.publicKey], false],
    ['a key that is not SPKI', () => [BUNDLE, record(), 'AAAA'], false],
    ['no key', () => [BUNDLE, record(), ''], false],
    ['no signature', () => [BUNDLE, { ...record(), signature: undefined }, KEY.publicKey], false],
  ])('%s verifies: %s', async (_name, make, valid) => {
    const [text, rec, key] = make();
    expect(await verifyBundleSignature(text, rec, key)).toBe(valid);
  });
});

describe('binding React imports to the host', () => {
  const urls = { core: 'blob:core', renderer: 'blob:dom', jsx: 'blob:jsx' };

  it.each([
    [`import React, { useState } from "react";`, `import React, { useState } from "blob:core";`],
    [`import { createRoot } from 'react-dom';`, `import { createRoot } from "blob:dom";`],
    [`import { jsx } from 'react/jsx-runtime"`, `import { jsx } from "blob:jsx"`],
    [`import{a}from"react"`, `import{a}from "blob:core"`],
    [`export * from  'react'`, `export * from "blob:core"`],
    [`import { createRoot } from "react-dom/client";`, `import { createRoot } from "react-dom/client";`],
    [`import x from "react-router";`, `import x from "react-router";`],
    [`import x from "preact";`, `import x from "preact";`],
  ])('%s', (source, want) => {
    expect(rewriteBundleImports(source, urls)).toBe(want);
  });

  it('leaves text without those imports untouched', () => {
    fc.assert(fc.property(fc.string(), (text) => {
      fc.pre(!/from\s*['"]react/.test(text));
      expect(rewriteBundleImports(text, urls)).toBe(text);
    }));
  });

  it('adapts the legacy entry points to roots: one root per container, callbacks after the task', () => {
    const made: Array<{ render: ReturnType<typeof vi.fn>; unmount: ReturnType<typeof vi.fn> }> = [];
    const createRoot = vi.fn(() => {
      const root = { render: vi.fn(), unmount: vi.fn() };
      made.push(root);
      return root;
    });
    const deferred: Array<() => void> = [];
    const dom = withLegacyEntryPoints({ createRoot, hydrateRoot: vi.fn() } as never, (fn) => deferred.push(fn));
    const container = {} as Element;
    const callback = vi.fn();
    const first = dom.render('a', container, callback);
    const second = dom.render('b', container);
    expect(first).toBe(second);
    expect(createRoot).toHaveBeenCalledTimes(1);
    expect(made[0].render.mock.calls).toEqual([['a'], ['b']]);
    expect(callback).not.toHaveBeenCalled();
    deferred.forEach((fn) => fn());
    expect(callback).toHaveBeenCalledTimes(1);
    expect(dom.unmountComponentAtNode(container)).toBe(true);
    expect(dom.unmountComponentAtNode(container)).toBe(false);
    expect(() => withLegacyEntryPoints({ createRoot } as never)).toThrow();
  });

  it('falls back to createElement when no JSX runtime was published, keeping the key', () => {
    const createElement = vi.fn((type, props) => ({ type, props }));
    const factory = markupFactory({ library: { createElement, Fragment: 'F' } as never });
    factory.jsx('div', { children: 'x' }, 'k');
    expect(createElement).toHaveBeenCalledWith('div', { children: 'x', key: 'k' });
    expect(factory.Fragment).toBe('F');
    expect(() => markupFactory({})).toThrow();
  });

  it('re-exports only valid names', () => {
    expect(reexportSource('core', ['useState', 'not-a-name'])).toContain('export const useState = m["useState"];');
    expect(reexportSource('core', ['not-a-name'])).not.toContain('not-a-name =');
  });
});

describe('loading a bundle', () => {
  interface Setup {
    status?: number;
    text?: string;
    signature?: BundleSignature | null;
    key?: StoreSigningKey | null;
    trusted?: string[];
    module?: Record<string, unknown>;
  }

  function deps(setup: Setup = {}) {
    const imported: string[] = [];
    const revoked: string[] = [];
    const fetchSigningKey = vi.fn(async () => (setup.key === undefined ? { publicKey: KEY.publicKey, keyId: KEY.keyId } : setup.key));
    const fetchSignature = vi.fn(async () => (setup.signature === undefined ? record() : setup.signature));
    let now = 0;
    const d: Partial<LoaderDeps> = {
      fetchBundle: async () => ({ status: setup.status ?? 200, statusText: setup.status === 404 ? 'Not Found' : '', text: setup.text ?? BUNDLE }),
      fetchSignature,
      fetchSigningKey,
      hostModules: () => ({ core: 'blob:core', renderer: 'blob:dom', jsx: 'blob:jsx' }),
      makeModuleUrl: (source) => `module:${source}`,
      revokeModuleUrl: (url) => void revoked.push(url),
      importModule: async (url) => {
        imported.push(url.slice('module:'.length));
        return setup.module ?? { default: () => null };
      },
      trustedKeys: setup.trusted ?? [KEY.publicKey],
      now: () => now,
    };
    return { d, imported, revoked, fetchSigningKey, fetchSignature, advance: (ms: number) => (now += ms) };
  }

  beforeEach(() => resetSigningKeyCache());
  afterEach(() => vi.useRealTimers());

  it('verifies, binds the imports, evaluates once and withdraws the module address', async () => {
    const t = deps();
    const loaded = await loadVeyraSysBundle('io.test.app', 'u', { expectedVersion: '1.0.0' }, t.d);
    expect(loaded.verified).toBe(true);
    expect(t.imported).toEqual([BUNDLE.replace('"react/jsx-runtime"', '"blob:jsx"')]);
    expect(t.revoked).toHaveLength(1);
  });

  it.each<[string, Setup, string]>([
    ['a 404', { status: 404 }, 'Failed to fetch bundle: 404 Not Found'],
    ['no signature record', { signature: null }, LOADER_ERRORS.securityPrefix + LOADER_ERRORS.unsigned],
    ['a record without a signature', { signature: { ...record(), signature: undefined } }, LOADER_ERRORS.securityPrefix + LOADER_ERRORS.unsigned],
    ['no key from the store', { key: null }, LOADER_ERRORS.securityPrefix + LOADER_ERRORS.unsigned],
    ['one changed byte', { text: BUNDLE.replace('hi', 'hj') }, LOADER_ERRORS.securityPrefix + LOADER_ERRORS.badSignature],
    ['a valid signature of another app', { signature: record({ appId: 'io.test.other' }) }, LOADER_ERRORS.securityPrefix + LOADER_ERRORS.badSignature],
    ['a store key this build does not trust', { key: { publicKey: OTHER_KEY.publicKey, keyId: 'x' }, signature: signBundle({ appId: 'io.test.app', version: '1.0.0', bundle: BUNDLE, key: OTHER_KEY }) }, LOADER_ERRORS.securityPrefix + LOADER_ERRORS.untrustedKey],
    ['no trusted key at all', { trusted: [] }, LOADER_ERRORS.securityPrefix + LOADER_ERRORS.untrustedKey],
  ])('%s fails with its text and evaluates nothing', async (_name, setup, text) => {
    const t = deps(setup);
    await expect(loadVeyraSysBundle('io.test.app', 'u', {}, t.d)).rejects.toThrow(text);
    expect(t.imported).toEqual([]);
  });

  it('refuses a signature of another release than the catalogue names, when both are known', async () => {
    await expect(loadVeyraSysBundle('io.test.app', 'u', { expectedVersion: '2.0.0' }, deps().d)).rejects.toThrow(LOADER_ERRORS.badSignature);
    await expect(loadVeyraSysBundle('io.test.app', 'u', { expectedVersion: '2.0.0' }, deps({ signature: record({ omitVersion: true }) }).d)).resolves.toMatchObject({ verified: true });
  });

  it('gives up on a download after 10 seconds', async () => {
    vi.useFakeTimers();
    const t = deps();
    t.d.fetchBundle = (_url, signal) => new Promise((_resolve, reject) => signal.addEventListener('abort', () => reject(new Error('aborted'))));
    const loading = loadVeyraSysBundle('io.test.app', 'u', {}, t.d);
    const check = expect(loading).rejects.toThrow(LOADER_ERRORS.timeout);
    await vi.advanceTimersByTimeAsync(10_000);
    await check;
  });

  it('names a transport failure', async () => {
    const t = deps();
    t.d.fetchBundle = async () => {
      throw new Error('');
    };
    await expect(loadVeyraSysBundle('io.test.app', 'u', {}, t.d)).rejects.toThrow('Failed to fetch bundle: Network error');
  });

  it('withdraws the module address when evaluation fails', async () => {
    const t = deps();
    t.d.importModule = async () => {
      throw new SyntaxError('Unexpected token');
    };
    await expect(loadVeyraSysBundle('io.test.app', 'u', {}, t.d)).rejects.toThrow('Unexpected token');
    expect(t.revoked).toHaveLength(1);
  });

  it('asks for the store key once an hour; a failed or refused key is asked for again', async () => {
    const t = deps();
    await loadVeyraSysBundle('io.test.app', 'u', {}, t.d);
    t.advance(3_599_999);
    await loadVeyraSysBundle('io.test.app', 'u', {}, t.d);
    expect(t.fetchSigningKey).toHaveBeenCalledTimes(1);
    expect(t.fetchSignature).toHaveBeenCalledTimes(2);
    t.advance(1);
    await loadVeyraSysBundle('io.test.app', 'u', {}, t.d);
    expect(t.fetchSigningKey).toHaveBeenCalledTimes(2);

    resetSigningKeyCache();
    const failing = deps({ key: null });
    await expect(loadVeyraSysBundle('io.test.app', 'u', {}, failing.d)).rejects.toThrow();
    await expect(loadVeyraSysBundle('io.test.app', 'u', {}, failing.d)).rejects.toThrow();
    expect(failing.fetchSigningKey).toHaveBeenCalledTimes(2);
    const refused = deps({ trusted: [OTHER_KEY.publicKey] });
    await expect(loadVeyraSysBundle('io.test.app', 'u', {}, refused.d)).rejects.toThrow();
    await expect(loadVeyraSysBundle('io.test.app', 'u', {}, refused.d)).rejects.toThrow();
    expect(refused.fetchSigningKey).toHaveBeenCalledTimes(2);
  });
});
