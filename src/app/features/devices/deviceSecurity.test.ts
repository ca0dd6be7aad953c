import { describe, expect, it, vi } from 'vitest';
import type { MatrixClient } from 'matrix-js-sdk';
import { loadCryptoStatus, loadSecurityStatus, logoutDevices } from './deviceSecurity';

function fakeClient(opts: { statuses?: Record<string, unknown>; ownFails?: boolean; crypto?: boolean; backup?: boolean; devicesFail?: boolean } = {}) {
  const crypto = {
    getDeviceVerificationStatus: vi.fn(async (_u: string, deviceId: string) => {
      const status = opts.statuses?.[deviceId];
      if (status instanceof Error) throw status;
      if (deviceId === 'ME' && opts.ownFails) throw new Error('store closed');
      return status ?? null;
    }),
    getCrossSigningStatus: vi.fn(async () => ({ publicKeysOnDevice: true, privateKeysInSecretStorage: true, privateKeysCachedLocally: {} })),
    isSecretStorageReady: vi.fn(async () => true),
  };
  const client = {
    getCrypto: () => (opts.crypto === false ? undefined : crypto),
    getSafeUserId: () => '@me:hs',
    getDeviceId: () => 'ME',
    secretStorage: { getDefaultKeyId: async () => 'K' },
    getDevices: vi.fn(async () => {
      if (opts.devicesFail) throw new Error('offline');
      return { devices: [{ device_id: 'ME' }, { device_id: 'B' }, { device_id: 'C' }] };
    }),
    deleteDevice: vi.fn(async () => ({})),
    deleteMultipleDevices: vi.fn(async () => ({})),
    http: {
      authedRequest: vi.fn(async () => {
        if (opts.backup) return { version: '1' };
        throw Object.assign(new Error('not found'), { errcode: 'M_NOT_FOUND', httpStatus: 404 });
      }),
    },
  } as unknown as MatrixClient;
  return { client, crypto };
}

describe('device trust on the device page fails closed', () => {
  it('reads each device; unknown, unreadable and unverified all count as not verified', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { client } = fakeClient({
      statuses: { ME: { crossSigningVerified: true }, B: new Error('unreadable'), C: { crossSigningVerified: false, verified: true }, D: null },
    });
    const status = await loadCryptoStatus(client, [{ device_id: 'ME' }, { device_id: 'B' }, { device_id: 'C' }, { device_id: 'D' }]);
    expect(status).toEqual({ thisDevice: 'verified', secretStorageExists: true, trust: { ME: true, B: false, C: false, D: false } });
  });

  it('this device is unverified when its status cannot be read', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { client } = fakeClient({ ownFails: true });
    expect((await loadCryptoStatus(client, []))?.thisDevice).toBe('unverified');
  });
});

describe('the security summary', () => {
  it('reads verification, cross-signing, secret storage, the server backup and the device count', async () => {
    const { client } = fakeClient({ statuses: { ME: { crossSigningVerified: true } }, backup: true });
    expect(await loadSecurityStatus(client)).toEqual({ deviceVerified: true, crossSigningReady: true, secretStorageReady: true, keyBackupEnabled: true, deviceCount: 3 });
  });

  it.each([
    ['without an engine', { crypto: false }],
    ['when a read fails', { devicesFail: true }],
  ])('shows everything off %s', async (_name, opts) => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { client } = fakeClient(opts);
    expect(await loadSecurityStatus(client)).toEqual({ deviceVerified: false, crossSigningReady: false, secretStorageReady: false, keyBackupEnabled: false, deviceCount: 1 });
  });
});

describe('logging devices out', () => {
  it('one device is deleted with an empty auth object until there is a password; several go together', async () => {
    const { client } = fakeClient();
    await logoutDevices(client, ['B'], null);
    expect(client.deleteDevice).toHaveBeenCalledWith('B', {});
    await logoutDevices(client, ['B', 'C'], null);
    expect(client.deleteMultipleDevices).toHaveBeenCalledWith(['B', 'C'], undefined);
    const auth = { type: 'm.login.password', identifier: { type: 'm.id.user', user: '@me:hs' }, password: 'pw', session: 'S' };
    await logoutDevices(client, ['B', 'C'], auth);
    expect(client.deleteMultipleDevices).toHaveBeenLastCalledWith(['B', 'C'], auth);
    await logoutDevices(client, [], auth);
    expect(client.deleteDevice).toHaveBeenCalledTimes(1);
  });
});
