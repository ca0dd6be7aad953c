import { describe, expect, it } from 'vitest';
import {
  getBundleUrl,
  getIconUrl,
  getLocaleUrl,
  getWebAppGatewayUrl,
  getWsProxyUrl,
  isFirstPartyBundleId,
  isLegacyBundleId,
  isValidBundleId,
  mapLegacyBundleId,
  normalizeBundleAuthor,
  parseSigningKeys,
  resolveBundleId,
  VEYRASYS_CONFIG,
} from './config';

describe('bundle ids', () => {
  it.each([
    ['tech.corvanta.timer', 'io.veyra.timer'],
    ['tech.corvant.notes', 'io.veyra.notes'],
    ['tech.veyrainc.notes', 'io.veyra.notes'],
    ['com.example.app', undefined],
    ['io.veyra.ai', undefined],
    // "tech.corvanta." is tried before "tech.corvant.", so the "a" is not left behind.
    ['tech.corvanta.x.y', 'io.veyra.x.y'],
  ])('%s maps to %s', (id, mapped) => {
    expect(mapLegacyBundleId(id)).toBe(mapped);
    expect(isLegacyBundleId(id)).toBe(mapped !== undefined);
    expect(resolveBundleId(id)).toBe(mapped ?? id);
  });

  it.each([
    ['io.veyra.notes', true],
    ['dev.sample.converter', true],
    ['a.b-c_d.9', true],
    ['single', false],
    ['', false],
    ['io..veyra', false],
    ['io.veyra.', false],
    ['../../api/security/public-key', false],
    ['io.veyra/notes', false],
    ['io.veyra:notes', false],
    ['io.veyra.notes?x=1', false],
    ['__proto__', false],
    [`a.${'b'.repeat(300)}`, false],
    [42, false],
  ])('%s is a loadable id: %s', (id, valid) => {
    expect(isValidBundleId(id)).toBe(valid);
  });

  it.each([
    ['io.veyra.notes', true],
    ['tech.veyrainc.notes', true],
    ['io.veyrax.notes', false],
    ['com.example.io.veyra', false],
  ])('%s is first-party: %s', (id, firstParty) => {
    expect(isFirstPartyBundleId(id)).toBe(firstParty);
  });

  it.each([
    [undefined, 'Veyra Inc'],
    ['', 'Veyra Inc'],
    ['Corvant Labs', 'Veyra Inc'],
    ['THE CORVANTA COMPANY', 'Veyra Inc'],
    ['Alice', 'Alice'],
  ])('author %s becomes %s', (author, want) => {
    expect(normalizeBundleAuthor(author)).toBe(want);
  });
});

describe('addresses', () => {
  const S = VEYRASYS_CONFIG.STORE_URL;
  const G = VEYRASYS_CONFIG.GATEWAY_URL;

  it('puts the id into store paths and defeats caches with the time', () => {
    expect(getBundleUrl('io.veyra.notes', 1234)).toBe(`${S}/bundles/io.veyra.notes/bundle.js?v=1234`);
    expect(getIconUrl('io.veyra.notes')).toBe(`${S}/bundles/io.veyra.notes/icon.svg`);
    expect(getLocaleUrl('io.veyra.notes', 'pt-BR', 5)).toBe(`${S}/bundles/io.veyra.notes/locales/pt-BR.json?v=5`);
  });

  it('encodes what could leave its path segment or query value', () => {
    expect(getBundleUrl('../x?y#z', 1)).toBe(`${S}/bundles/..%2Fx%3Fy%23z/bundle.js?v=1`);
    expect(getWsProxyUrl('wss://a.b/c?d=1&e=2')).toBe(`${G}/api/proxy/ws?url=wss%3A%2F%2Fa.b%2Fc%3Fd%3D1%26e%3D2`);
    expect(getWebAppGatewayUrl('https://x.y/?a=1', 'io.a&b')).toBe(`${G}/api/webapp?url=https%3A%2F%2Fx.y%2F%3Fa%3D1&app_id=io.a%26b`);
  });

  it.each([
    ['', []],
    [undefined, []],
    [' a= , ,b= ', ['a=', 'b=']],
  ])('signing keys setting %j', (setting, keys) => {
    expect(parseSigningKeys(setting)).toEqual(keys);
  });
});
