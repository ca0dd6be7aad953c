import { ClientEvent, HttpApiEvent, MatrixEvent, SetPresence, type MatrixClient } from 'matrix-js-sdk';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DMRoomMap } from '../../matrix';
import { makeClient } from '../../matrix/testing/fixtures';
import {
  installAccountDataRouting,
  runFirstPreparedActions,
  setAccountDataHandler,
  setFirstPreparedHook,
  watchServerEndedSession,
} from './clientEvents';
import { startClient } from './startClient';

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const accountData = (type: string, content: object) => new MatrixEvent({ type, content });

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  DMRoomMap.stopShared();
  for (const name of ['checkKeyBackup', 'startAppPlatform', 'startUsageStatistics'] as const) setFirstPreparedHook(name, null);
  vi.restoreAllMocks();
});

describe('first prepared sync', () => {
  it('starts every piece in order without one failure stopping the others, and creates the direct-chat map', async () => {
    const client = makeClient();
    const order: string[] = [];
    setFirstPreparedHook('checkKeyBackup', () => {
      order.push('key backup');
      throw new Error('backup check exploded');
    });
    setFirstPreparedHook('startAppPlatform', async () => {
      order.push(DMRoomMap.hasShared() ? 'apps after dm map' : 'apps before dm map');
      throw new Error('store unreachable');
    });
    setFirstPreparedHook('startUsageStatistics', () => void order.push('usage'));
    runFirstPreparedActions(client);
    await settle();
    expect(order).toEqual(['key backup', 'apps after dm map', 'usage']);
    expect(DMRoomMap.shared()).toBeDefined();
    expect(console.warn).toHaveBeenCalledTimes(2);
  });
});

describe('account data routing', () => {
  it('hands each routed type to its store and ignores the rest', () => {
    const client = makeClient();
    const folders = vi.fn();
    const archive = vi.fn(() => {
      throw new Error('bad record');
    });
    const stop = installAccountDataRouting(client);
    const unregister = setAccountDataHandler('io.veyra.local.folders', folders);
    setAccountDataHandler('io.veyra.chats.archive', archive);

    client.emit(ClientEvent.AccountData, accountData('io.veyra.local.folders', { folders: [1] }));
    client.emit(ClientEvent.AccountData, accountData('m.direct', {}));
    client.emit(ClientEvent.AccountData, accountData('io.veyra.chats.archive', {}));
    expect(folders).toHaveBeenCalledWith({ folders: [1] }, expect.any(MatrixEvent));
    expect(archive).toHaveBeenCalledTimes(1);

    unregister();
    stop();
    client.emit(ClientEvent.AccountData, accountData('io.veyra.local.folders', {}));
    expect(folders).toHaveBeenCalledTimes(1);
  });
});

describe('session ended by the server', () => {
  it('runs the handler with the client when the library reports it', () => {
    const client = makeClient();
    const ended = vi.fn();
    const stop = watchServerEndedSession(client, ended);
    client.emit(HttpApiEvent.SessionLoggedOut, {} as never);
    expect(ended).toHaveBeenCalledWith(client);
    stop();
  });
});

describe('client start', () => {
  it.each([
    { share: true, presence: SetPresence.Online },
    { share: false, presence: SetPresence.Offline },
  ])('sharePresence $share announces $presence with every sync and at once; failures are ignored', async ({ share, presence }) => {
    const client = {
      startClient: vi.fn(async () => {}),
      setSyncPresence: vi.fn(async () => {}),
      setPresence: vi.fn(async () => Promise.reject(new Error('presence disabled'))),
    } as unknown as MatrixClient;
    await startClient(client, share);
    expect(client.startClient).toHaveBeenCalledWith({ lazyLoadMembers: true, initialSyncLimit: 20, threadSupport: true });
    expect(client.setSyncPresence).toHaveBeenCalledWith(presence);
    expect(client.setPresence).toHaveBeenCalledWith({ presence });
  });
});
