import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { MatrixClient } from 'matrix-js-sdk';
import type { UIAAction } from '../uia';
import { createRecoveryKey, resetRecoveryKey } from './recoverySequences';
import type { KeyUploadAuthHost } from './keyUploadAuth';

const matrixError = (httpStatus: number, data: Record<string, unknown>) => Object.assign(new Error(String(data.error ?? 'failed')), { httpStatus, errcode: data.errcode, data });
const challenge = (session: string, extra: Record<string, unknown> = {}) => matrixError(401, { session, flows: [{ stages: ['m.login.password'] }], params: {}, ...extra });

interface World {
  /** Does the server ask for authentication before replacing keys? */
  protectedUpload: boolean;
  calls: string[];
}

function fakeClient(world: World) {
  let backup: string | null = null;
  let active: string | null = null;
  const completedSessions = new Set<string>();
  const log = (name: string) => world.calls.push(name);
  const upload = async (auth: Record<string, unknown> | null | undefined, probe: boolean) => {
    if (world.protectedUpload) {
      const session = auth?.session as string | undefined;
      if (!session) throw challenge('S1');
      if (auth?.type === 'm.login.password') {
        if (auth.password !== 'right') throw challenge(session, { errcode: 'M_FORBIDDEN', error: 'Invalid password' });
        completedSessions.add(session);
      }
      if (!completedSessions.has(session)) throw challenge(session);
    }
    if (probe) throw matrixError(400, { errcode: 'M_INVALID_PARAM', error: 'Invalid master key' });
    log('upload cross-signing keys');
  };
  const crypto = {
    createRecoveryKeyFromPassphrase: vi.fn(async (phrase?: string) => {
      log(`create key${phrase === undefined ? '' : ` from "${phrase}"`}`);
      return { privateKey: new Uint8Array(32), encodedPrivateKey: 'EsTc abcd' };
    }),
    bootstrapSecretStorage: vi.fn(async (opts: Record<string, unknown>) => {
      log(`secret storage ${JSON.stringify({ ...opts, createSecretStorageKey: typeof opts.createSecretStorageKey })}`);
    }),
    bootstrapCrossSigning: vi.fn(async (opts: { setupNewCrossSigning?: boolean; authUploadDeviceSigningKeys?: (make: (auth: unknown) => Promise<void>) => Promise<void> }) => {
      log(`new cross-signing ${Boolean(opts.setupNewCrossSigning)}`);
      await opts.authUploadDeviceSigningKeys!((auth) => upload(auth as Record<string, unknown> | null, false));
    }),
    resetKeyBackup: vi.fn(async () => {
      log('reset backup');
      backup = String(Number(backup ?? 0) + 1);
      active = backup;
    }),
    deleteKeyBackupVersion: vi.fn(async () => {
      log('delete backup');
      backup = null;
    }),
    isKeyBackupTrusted: vi.fn(async () => ({ trusted: true, matchesDecryptionKey: true })),
    checkKeyBackupAndEnable: vi.fn(async () => {
      active = backup;
      return null;
    }),
    getActiveSessionBackupVersion: vi.fn(async () => active),
  };
  const client = {
    getCrypto: () => crypto,
    getSafeUserId: () => '@me:hs',
    http: {
      authedRequest: vi.fn(async (method: string, path: string, _q: unknown, body?: Record<string, unknown>) => {
        if (path === '/keys/device_signing/upload') return upload(body?.auth as Record<string, unknown> | undefined, true);
        if (path === '/room_keys/version') {
          if (!backup) throw matrixError(404, { errcode: 'M_NOT_FOUND' });
          return { version: backup, algorithm: 'm.megolm_backup.v1.curve25519-aes-sha2', auth_data: {} };
        }
        throw new Error(`unexpected ${method} ${path}`);
      }),
    },
    /** A backup from before, with an active upload (stale: the reset must replace it). */
    seedBackup: (version: string) => ((backup = version), (active = version)),
  };
  return { client: client as unknown as MatrixClient & { seedBackup(v: string): void }, crypto };
}

function host(opts: { live?: boolean } = {}) {
  const shown: (UIAAction<unknown> | null)[] = [];
  let current: UIAAction<unknown> | null = null;
  const h: KeyUploadAuthHost & { shown: typeof shown; current: () => UIAAction<unknown> | null } = {
    show: (action) => {
      shown.push(action);
      current = action;
    },
    isLive: () => opts.live ?? true,
    goneMessage: 'Authentication failed.',
    shown,
    current: () => current,
  };
  return h;
}

const world = (protectedUpload: boolean): World => ({ protectedUpload, calls: [] });

beforeEach(() => vi.spyOn(console, 'info').mockImplementation(() => undefined));

describe('creating a recovery key', () => {
  it('on a fresh account: no authentication, old backups removed, new secret storage, cross-signing and backup, in this order', async () => {
    const w = world(false);
    const { client } = fakeClient(w);
    client.seedBackup('3');
    const h = host();
    await expect(createRecoveryKey(client, h, '  my long passphrase  ')).resolves.toBe('EsTc abcd');
    expect(h.shown.filter(Boolean)).toEqual([]);
    expect(w.calls).toEqual([
      'create key from "my long passphrase"',
      'delete backup',
      'secret storage {"createSecretStorageKey":"function","setupNewSecretStorage":true,"setupNewKeyBackup":false}',
      'new cross-signing true',
      'upload cross-signing keys',
      'reset backup',
    ]);
  });
});

describe('resetting the recovery key', () => {
  it('asks for the password before anything changes; cancelling leaves everything as it was', async () => {
    const w = world(true);
    const { client, crypto } = fakeClient(w);
    const h = host();
    const running = resetRecoveryKey(client, h);
    await vi.waitFor(() => expect(h.current()).not.toBeNull());
    expect(w.calls).toEqual([]);
    h.current()!.cancelCallback();
    await expect(running).rejects.toThrow('Authentication cancelled.');
    expect(w.calls).toEqual([]);
    expect(crypto.createRecoveryKeyFromPassphrase).not.toHaveBeenCalled();
    expect(h.current()).toBeNull();
  });

  it('a wrong password asks again; the right one lets the upload through on the same session without a second prompt', async () => {
    const w = world(true);
    const { client } = fakeClient(w);
    const h = host();
    const running = resetRecoveryKey(client, h);
    await vi.waitFor(() => expect(h.current()).not.toBeNull());
    const action = h.current()!;
    const wrong = await action.callback({ type: 'm.login.password', identifier: { type: 'm.id.user', user: '@me:hs' }, password: 'wrong', session: 'S1' });
    expect(wrong).toMatchObject({ status: 'auth', authData: { errcode: 'M_FORBIDDEN' } });
    expect(w.calls).toEqual([]);
    await action.callback({ type: 'm.login.password', identifier: { type: 'm.id.user', user: '@me:hs' }, password: 'right', session: 'S1' });
    await expect(running).resolves.toBe('EsTc abcd');
    expect(h.shown.filter(Boolean)).toHaveLength(1);
    expect(w.calls).toEqual([
      'create key',
      'secret storage {"createSecretStorageKey":"function","setupNewSecretStorage":true}',
      'new cross-signing true',
      'upload cross-signing keys',
      'reset backup',
    ]);
  });

  it('fails with the screen\'s text when the screen is gone by the time the server asks', async () => {
    const w = world(true);
    const { client } = fakeClient(w);
    await expect(resetRecoveryKey(client, host({ live: false }))).rejects.toThrow('Authentication failed.');
    expect(w.calls).toEqual([]);
  });
});
