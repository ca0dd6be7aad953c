import { EventEmitter } from 'node:events';
import { ClientEvent, SyncState, type MatrixClient } from 'matrix-js-sdk';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Session } from '../../system/session/session';
import { ClientRootController, INITIAL_CLIENT_ROOT_STATE, clientRootView, slowStartReason, type ClientRootOps, type ClientRootState } from './clientRootController';

const SESSION: Session = { baseUrl: 'https://hs.example', userId: '@me:hs.example', deviceId: 'D', accessToken: 'a' };
const VERSIONS = { versions: ['v1.11'], unstableFeatures: {} };

class FakeClient extends EventEmitter {
  clientRunning = false;
  initialSyncComplete = false;
  isInitialSyncComplete() {
    return this.initialSyncComplete;
  }
  sync(state: SyncState) {
    this.emit(ClientEvent.Sync, state, null);
  }
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function setup(overrides: Partial<ClientRootOps> | ((client: FakeClient) => Partial<ClientRootOps>) = {}) {
  const client = new FakeClient();
  const ops = {
    loadSession: vi.fn(async () => SESSION),
    checkVersions: vi.fn(async () => VERSIONS),
    initClient: vi.fn(async () => client as unknown as MatrixClient),
    startClient: vi.fn(async (c: MatrixClient) => void ((c as unknown as FakeClient).clientRunning = true)),
    onClientCreated: vi.fn(),
    onFirstPrepared: vi.fn(),
    onLoaded: vi.fn(),
    ...(typeof overrides === 'function' ? overrides(client) : overrides),
  };
  const controller = new ClientRootController(ops);
  const view = () => clientRootView(controller.state);
  return { client, ops, controller, view };
}

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe('messenger route start-up', () => {
  it('checks the server and creates the client side by side, starts it, and shows the messenger on the first prepared sync', async () => {
    const versions = deferred<typeof VERSIONS>();
    const { client, ops, controller, view } = setup({ checkVersions: vi.fn(() => versions.promise) });
    controller.begin();
    controller.begin();
    await settle();
    // Creation did not wait for the versions check.
    expect(ops.initClient).toHaveBeenCalledTimes(1);
    expect(ops.startClient).toHaveBeenCalledTimes(1);
    expect(ops.onClientCreated).toHaveBeenCalledWith(client);
    expect(view()).toMatchObject({ kind: 'loading', client });

    client.sync(SyncState.Prepared);
    expect(view().kind).toBe('loading'); // the versions are still unknown
    versions.resolve(VERSIONS);
    await settle();
    expect(view()).toEqual({ kind: 'ready', client, versions: VERSIONS });
    expect(ops.onLoaded).toHaveBeenCalledTimes(1);

    client.sync(SyncState.Syncing);
    client.sync(SyncState.Prepared);
    expect(ops.onFirstPrepared).toHaveBeenCalledTimes(1);
    expect(ops.onLoaded).toHaveBeenCalledTimes(1);
  });

  it('without a stored session leaves for the login screen and creates nothing', async () => {
    const { ops, controller, view } = setup({ loadSession: vi.fn(async () => null) });
    expect(view().kind).toBe('loading');
    controller.begin();
    await settle();
    expect(view().kind).toBe('no-session');
    expect(ops.initClient).not.toHaveBeenCalled();
    expect(ops.checkVersions).not.toHaveBeenCalled();
  });

  it('a sync that goes to the error state shows the messenger anyway, with a warning', async () => {
    const { client, ops, controller, view } = setup();
    controller.begin();
    await settle();
    client.sync(SyncState.Error);
    expect(view().kind).toBe('ready');
    expect(ops.onFirstPrepared).not.toHaveBeenCalled();
    expect(console.warn).toHaveBeenCalledWith('[ClientRoot]', 'Matrix sync entered ERROR state — showing UI anyway');
  });

  it('a failed versions check offers Retry, and Continue goes on with no versions', async () => {
    const checkVersions = vi.fn().mockRejectedValueOnce(new Error('Failed to fetch')).mockRejectedValueOnce(new Error('still down'));
    const { client, ops, controller, view } = setup({ checkVersions });
    controller.begin();
    await settle();
    client.sync(SyncState.Prepared);
    expect(view()).toMatchObject({ kind: 'failed', stage: 'versions', client });

    controller.retry();
    await settle();
    expect(checkVersions).toHaveBeenCalledTimes(2);
    expect(view()).toMatchObject({ kind: 'failed', stage: 'versions', error: new Error('still down') });

    controller.continueWithoutVersions();
    expect(view()).toEqual({ kind: 'ready', client, versions: { versions: [], unstableFeatures: {} } });
    expect(ops.initClient).toHaveBeenCalledTimes(1);
  });

  it('with versions stored by an earlier start, the messenger shows on the cached sync without waiting for the server, also when it is down', async () => {
    const STORED = { versions: ['v1.10'], unstableFeatures: {} };
    for (const outcome of ['answers', 'down'] as const) {
      const check = deferred<typeof VERSIONS>();
      const rememberVersions = vi.fn();
      const onVersionsRefreshed = vi.fn();
      const { client, controller, view } = setup({ checkVersions: vi.fn(() => check.promise), storedVersions: () => STORED, rememberVersions, onVersionsRefreshed });
      controller.begin();
      await settle();
      client.sync(SyncState.Prepared); // from the stored sync state
      expect(view()).toEqual({ kind: 'ready', client, versions: STORED });

      if (outcome === 'answers') check.resolve(VERSIONS);
      else check.reject(new Error('Failed to fetch'));
      await settle();
      if (outcome === 'answers') {
        expect(rememberVersions).toHaveBeenCalledWith(SESSION.baseUrl, VERSIONS);
        expect(onVersionsRefreshed).toHaveBeenCalledWith(VERSIONS);
      } else {
        expect(rememberVersions).not.toHaveBeenCalled();
        expect(view()).toEqual({ kind: 'ready', client, versions: STORED });
      }
    }
  });

  it('right after a login, the versions the login screen was told are used and kept, and the server is not asked again', async () => {
    const FRESH = { versions: ['v1.12'], unstableFeatures: { 'org.example': true } };
    const rememberVersions = vi.fn();
    const { client, ops, controller, view } = setup({ freshVersions: () => FRESH, storedVersions: () => VERSIONS, rememberVersions });
    controller.begin();
    await settle();
    client.sync(SyncState.Prepared);
    expect(view()).toEqual({ kind: 'ready', client, versions: FRESH });
    expect(ops.checkVersions).not.toHaveBeenCalled();
    expect(rememberVersions).toHaveBeenCalledWith(SESSION.baseUrl, FRESH);
  });

  it('a failed creation retries the creation; a failed start retries only the start', async () => {
    const initClient = vi.fn().mockRejectedValueOnce(new Error('crypto store locked'));
    const startClient = vi.fn().mockRejectedValueOnce(new Error('store broken')).mockResolvedValueOnce(undefined);
    const { client, controller, view } = setup((fake) => ({ startClient, initClient: initClient.mockResolvedValueOnce(fake) }));
    controller.begin();
    await settle();
    expect(view()).toMatchObject({ kind: 'failed', stage: 'create', client: null });

    controller.retry();
    await settle();
    expect(initClient).toHaveBeenCalledTimes(2);
    expect(view()).toMatchObject({ kind: 'failed', stage: 'start', error: new Error('store broken'), client });

    controller.retry();
    await settle();
    expect(initClient).toHaveBeenCalledTimes(2);
    expect(startClient).toHaveBeenCalledTimes(2);
    client.sync(SyncState.Prepared);
    expect(view().kind).toBe('ready');
  });

  it('a client that finished its initial sync already is shown at once', async () => {
    const { client, controller, view } = setup();
    client.initialSyncComplete = true;
    controller.begin();
    await settle();
    expect(view()).toMatchObject({ kind: 'ready', client });
  });
});

describe('what a long start waits for', () => {
  const session = { baseUrl: 'https://hs', userId: '@a:hs', deviceId: 'D', accessToken: 't' };
  const client = {} as never;
  const base: ClientRootState = { ...INITIAL_CLIENT_ROOT_STATE, session };
  it.each<[string, Partial<ClientRootState>, ReturnType<typeof slowStartReason>]>([
    ['reading the session', { session: undefined }, 'local-database'],
    ['no session: the login page comes', { session: null }, null],
    ['opening the sync store', { creation: { status: 'pending' }, creationStage: 'stores' }, 'local-database'],
    ['starting the crypto engine', { creation: { status: 'pending' }, creationStage: 'crypto' }, 'encryption'],
    ['the versions check', { versions: { status: 'pending' }, creation: { status: 'done', value: client } }, 'server'],
    ['the first sync', { creation: { status: 'done', value: client }, start: { status: 'done', value: true } }, 'server'],
    ['the first sync failing and retried', { creation: { status: 'done', value: client }, syncRetrying: true }, 'server-unreachable'],
    ['synced, the server check still out', { creation: { status: 'done', value: client }, synced: true, versions: { status: 'pending' } }, 'server'],
    ['synced and checked', { creation: { status: 'done', value: client }, synced: true, versions: { status: 'done', value: { versions: [], unstable_features: {} } as never } }, null],
    ['a failure dialog shows', { creation: { status: 'failed', error: new Error('x') } }, null],
  ])('%s', (_name, patch, reason) => {
    expect(slowStartReason({ ...base, ...patch })).toBe(reason);
  });
});
