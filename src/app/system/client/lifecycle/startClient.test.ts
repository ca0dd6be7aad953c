/** @vitest-environment jsdom */
import type { MatrixClient } from 'matrix-js-sdk';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SLIDING_SYNC_FEATURE } from './slidingSyncRules';
import { readSlidingSyncSetting, setSlidingSyncEnabled, slidingSyncEnabledAtStart } from './slidingSyncSetting';
import { startClient, syncModeInUse } from './startClient';

const BASE = 'https://hs.example';

function fakeClient(versions: () => Promise<unknown>) {
  return {
    baseUrl: BASE,
    getVersions: vi.fn(versions),
    startClient: vi.fn(async () => undefined),
    setSyncPresence: vi.fn(async () => undefined),
    setPresence: vi.fn(async () => undefined),
  };
}

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe('the start of the sync', () => {
  it('with the setting off: the classic sync, without asking for the versions', async () => {
    const client = fakeClient(async () => ({ versions: [], unstable_features: { [SLIDING_SYNC_FEATURE]: true } }));
    await startClient(client as unknown as MatrixClient, true);
    expect(client.getVersions).not.toHaveBeenCalled();
    expect(client.startClient).toHaveBeenCalledWith({ lazyLoadMembers: true, initialSyncLimit: 20, threadSupport: true });
    expect(syncModeInUse()).toBe('classic');
    expect(slidingSyncEnabledAtStart()).toBe(false);
  });

  it.each([
    { name: 'a server that does not advertise it', versions: async () => ({ versions: ['v1.11'], unstable_features: {} }) },
    { name: 'a server that advertises it as off', versions: async () => ({ versions: ['v1.11'], unstable_features: { [SLIDING_SYNC_FEATURE]: false } }) },
  ])('with the setting on and $name: the classic sync, and the next start uses the classic cache', async ({ versions }) => {
    setSlidingSyncEnabled(true);
    const client = fakeClient(versions);
    await startClient(client as unknown as MatrixClient, false);
    const [opts] = client.startClient.mock.calls[0] as unknown as [Record<string, unknown>];
    expect(opts.slidingSync).toBeUndefined();
    expect(syncModeInUse()).toBe('classic');
    expect(slidingSyncEnabledAtStart()).toBe(true);
    expect(readSlidingSyncSetting()).toEqual({ enabled: true, refusedBy: BASE });
  });

  it('with the setting on and this server refused before: the classic sync at once', async () => {
    localStorage.setItem('veyra_sliding_sync', JSON.stringify({ enabled: true, refusedBy: BASE }));
    const client = fakeClient(async () => ({ versions: [], unstable_features: { [SLIDING_SYNC_FEATURE]: true } }));
    await startClient(client as unknown as MatrixClient, true);
    expect(client.getVersions).not.toHaveBeenCalled();
    expect((client.startClient.mock.calls[0] as unknown as [Record<string, unknown>])[0].slidingSync).toBeUndefined();
  });
});
