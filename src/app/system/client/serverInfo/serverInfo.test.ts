import { describe, expect, it, vi } from 'vitest';
import type { MatrixClient } from 'matrix-js-sdk';
import { HttpError } from '../http';
import { GENERIC_HOMESERVER_PROFILE, computeHomeserverProfile, type ProductCapabilityRecord } from './homeserverProfile';
import { checkHomeserverVersions, fetchProductCapability, loadServerInfo, parseServerVersions } from './serverInfo';

const BASE = 'https://hs.example';

function answering(status: number, data: unknown) {
  return vi.fn(async (_url: string, _options?: object) => ({ status, data }));
}

const productRecord: ProductCapabilityRecord = {
  version: 1,
  namespace: 'io.veyra',
  features: { archive: { enabled: true, mode: 'account_data_facade' }, folders: { enabled: false }, apps: { enabled: true } },
  voip: { enabled: true, provider_mode: 'livekit', product_default: true },
};

describe('homeserver profile', () => {
  it.each([
    { name: 'no record', record: null, features: {}, expected: GENERIC_HOMESERVER_PROFILE },
    {
      name: 'a record that is neither in the namespace nor version 2 stays generic',
      record: { version: 1, features: { archive: { enabled: true } } },
      features: {},
      expected: GENERIC_HOMESERVER_PROFILE,
    },
    {
      name: 'namespace "io.veyra" turns on the listed features only',
      record: productRecord,
      features: {},
      expected: {
        mode: 'veyra_core_native',
        supportsNativeArchive: true,
        supportsNativeFolders: false,
        supportsNativeApps: true,
        supportsNativeWebApps: false,
        supportsMutualRooms: false,
        turn: { available: true, providerMode: 'livekit', productDefault: true },
        nativeCapabilities: productRecord,
      },
    },
    {
      name: 'version 2 counts without the namespace; voip defaults',
      record: { version: 2, features: { webapps: { enabled: true } } },
      features: {},
      expected: {
        ...GENERIC_HOMESERVER_PROFILE,
        mode: 'veyra_core_native',
        supportsNativeWebApps: true,
        nativeCapabilities: { version: 2, features: { webapps: { enabled: true } } },
      },
    },
  ])('$name', ({ record, features, expected }) => {
    expect(computeHomeserverProfile({ unstableFeatures: features, productCapability: record as ProductCapabilityRecord | null })).toEqual(expected);
  });

  it.each([
    { features: { 'uk.half-shot.msc2666.query_mutual_rooms': true }, record: null, mutual: true },
    { features: { 'uk.half-shot.msc2666': true }, record: { namespace: 'io.veyra', features: { mutual_rooms: { enabled: true } } }, mutual: true },
    { features: { 'uk.half-shot.msc2666.mutual_rooms': true }, record: { namespace: 'io.veyra', features: { mutual_rooms: { enabled: false } } }, mutual: false },
    { features: { 'uk.half-shot.msc2666': false }, record: null, mutual: false },
    { features: {}, record: { namespace: 'io.veyra', features: { mutual_rooms: { enabled: true } } }, mutual: false },
  ])('mutual rooms: advertised $features with record $record → $mutual', ({ features, record, mutual }) => {
    expect(computeHomeserverProfile({ unstableFeatures: features as Record<string, boolean>, productCapability: record as ProductCapabilityRecord | null }).supportsMutualRooms).toBe(mutual);
  });
});

describe('product capability request', () => {
  it.each([404, 401, 403])('HTTP %i means the homeserver has none', async (status) => {
    expect(await fetchProductCapability(BASE, answering(status, { errcode: 'M_UNRECOGNIZED' }))).toBeNull();
  });

  it('a network error means none; a time-out fails', async () => {
    const network = vi.fn().mockRejectedValue(new HttpError('network', 'Failed to fetch'));
    expect(await fetchProductCapability(BASE, network)).toBeNull();
    const timeout = vi.fn().mockRejectedValue(new HttpError('timeout', 'Request timed out'));
    await expect(fetchProductCapability(BASE, timeout)).rejects.toMatchObject({ kind: 'timeout' });
  });

  it.each([
    { status: 500, data: {} },
    { status: 204, data: '' },
    { status: 200, data: 'not json' },
    { status: 200, data: [1, 2] },
  ])('fails on HTTP $status with body $data', async ({ status, data }) => {
    await expect(fetchProductCapability(BASE, answering(status, data))).rejects.toThrow();
  });

  it('asks with the access token, at the base URL without its trailing slash', async () => {
    const getJson = answering(200, productRecord);
    expect(await fetchProductCapability(`${BASE}/`, getJson)).toEqual(productRecord);
    expect(getJson).toHaveBeenCalledWith(`${BASE}/_matrix/client/unstable/io.veyra/capabilities`, { withAccessToken: true, acceptAnyStatus: true });
  });
});

describe('server information', () => {
  it('parses /versions leniently', async () => {
    expect(parseServerVersions({ versions: ['v1.11', 3], unstable_features: { a: true, b: 'yes' } })).toEqual({ versions: ['v1.11'], unstableFeatures: { a: true } });
    expect(parseServerVersions('<html>')).toEqual({ versions: [], unstableFeatures: {} });
    const getJson = answering(200, { versions: ['v1.12'] });
    expect(await checkHomeserverVersions(`${BASE}/`, getJson)).toEqual({ versions: ['v1.12'], unstableFeatures: {} });
    expect(getJson).toHaveBeenCalledWith(`${BASE}/_matrix/client/versions`);
  });

  it('leaves out what failed and keeps the rest', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const client = {
      getCapabilities: vi.fn().mockRejectedValue(new Error('boom')),
      isVersionSupported: vi.fn().mockResolvedValue(true),
      getMediaConfig: vi.fn().mockResolvedValue({ 'm.upload.size': 1024 }),
    } as unknown as MatrixClient;
    const info = await loadServerInfo(client, BASE, { versions: [], unstableFeatures: {} }, answering(200, productRecord));
    expect(info.capabilities).toBeUndefined();
    expect(info.mediaConfig).toEqual({ 'm.upload.size': 1024 });
    expect(client.getMediaConfig).toHaveBeenCalledWith(true);
    expect(info.profile.mode).toBe('veyra_core_native');

    const generic = await loadServerInfo(client, BASE, { versions: [], unstableFeatures: {} }, answering(404, {}));
    expect(generic.profile).toEqual(GENERIC_HOMESERVER_PROFILE);
    vi.restoreAllMocks();
  });
});
