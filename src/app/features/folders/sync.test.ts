import { afterEach, describe, expect, it } from 'vitest';
import { AccountRecordSync, readRetryDelayMs, type RecordSyncTimers } from '../../system/state/account-records';
import { installAccountDataRouting } from '../../system/client/lifecycle/clientEvents';
import { makeClient, setAccountData } from '../../system/matrix/testing/fixtures';
import { createFoldersStore, foldersRecordSource } from './store';

const TYPE = 'io.veyra.local.folders';

/** Timers run by hand: `advance` fires what is due, in order. */
function manualTimers() {
  let now = 0;
  let seq = 0;
  const pending = new Map<number, { at: number; fn: () => void }>();
  const timers: RecordSyncTimers = {
    set: (fn, ms) => {
      seq += 1;
      pending.set(seq, { at: now + ms, fn });
      return seq;
    },
    clear: (handle) => void pending.delete(handle as number),
  };
  return {
    timers,
    pendingDelays: () => [...pending.values()].map((p) => p.at - now),
    async advance(ms: number) {
      now += ms;
      for (;;) {
        const due = [...pending.entries()].filter(([, p]) => p.at <= now).sort((a, b) => a[1].at - b[1].at)[0];
        if (!due) break;
        pending.delete(due[0]);
        due[1].fn();
        await settle();
      }
      await settle();
    },
  };
}

const settle = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
  await new Promise((resolve) => setTimeout(resolve, 0));
};

interface Call {
  method: string;
  body?: unknown;
}

/** A homeserver that answers the record's reads with `read()` and records every call. */
function server(read: () => Response) {
  const calls: Call[] = [];
  let writeStatus = 200;
  const fetchFn = (async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = new URL(String(input));
    if (!url.pathname.endsWith(`/account_data/${TYPE}`)) throw new Error(`unexpected ${url.pathname}`);
    const method = init?.method ?? 'GET';
    calls.push({ method, body: init?.body ? JSON.parse(String(init.body)) : undefined });
    if (method === 'GET') return read();
    return new Response(writeStatus === 200 ? '{}' : JSON.stringify({ errcode: 'M_UNKNOWN', error: 'boom' }), { status: writeStatus });
  }) as typeof fetch;
  return { fetchFn, calls, writes: () => calls.filter((c) => c.method === 'PUT'), failWrites: (status: number) => (writeStatus = status) };
}

const json = (status: number, body: unknown) => () => new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } });
const SERVER_RECORD = { version: 1, updatedAt: 5, folders: [{ id: 'f1', name: 'Work', parentId: null, roomIds: ['!r'], order: 0 }] };

let stops: (() => void)[] = [];
afterEach(() => {
  stops.forEach((stop) => stop());
  stops = [];
});

function setup(read: () => Response) {
  const hs = server(read);
  const client = makeClient({ fetchFn: hs.fetchFn });
  stops.push(installAccountDataRouting(client));
  let now = 1000;
  const store = createFoldersStore({ now: () => now, random: () => 0.5 });
  const clock = manualTimers();
  const sync = new AccountRecordSync(foldersRecordSource(store), clock.timers);
  return { hs, client, store, clock, sync, tick: (ms: number) => (now += ms), start: () => stops.push(sync.start(client)) };
}

describe('account-data record synchronisation', () => {
  it('uses the record the sync carried without a request, and writes nothing for it', async () => {
    const s = setup(json(500, {}));
    setAccountData(s.client, TYPE, SERVER_RECORD);
    s.start();
    await s.clock.advance(5000);
    expect(s.store.getState()).toMatchObject({ isLoaded: true, folders: [{ id: 'f1' }] });
    expect(s.hs.calls).toEqual([]);
  });

  it('a failed read keeps the store unloaded, refuses changes, writes nothing, and tries again', async () => {
    let answer = json(500, { errcode: 'M_UNKNOWN', error: 'Internal server error' });
    const s = setup(() => answer());
    s.start();
    await settle();
    expect(s.store.getState()).toMatchObject({ isLoaded: false });
    expect(s.store.getState().loadError).toContain('Internal server error');
    expect(s.clock.pendingDelays()).toEqual([readRetryDelayMs(1)]);

    expect(s.store.getState().createFolder('Local', null)).toBe('');
    await s.sync.forceSave();
    expect(s.hs.writes()).toEqual([]);

    answer = json(200, SERVER_RECORD);
    await s.clock.advance(readRetryDelayMs(1));
    expect(s.store.getState()).toMatchObject({ isLoaded: true, loadError: null, folders: [{ id: 'f1' }] });
    expect(s.hs.writes()).toEqual([]);

    // The first change after the real read keeps what the server had.
    s.tick(10);
    expect(s.store.getState().createFolder('Local', null)).not.toBe('');
    await s.clock.advance(1000);
    const [write] = s.hs.writes();
    expect((write.body as { folders: { name: string }[] }).folders.map((f) => f.name)).toEqual(['Work', 'Local']);
  });

  it('only "not found" means there is no record yet', async () => {
    const s = setup(json(404, { errcode: 'M_NOT_FOUND', error: 'Account data not found' }));
    s.start();
    await settle();
    expect(s.store.getState()).toMatchObject({ isLoaded: true, folders: [] });
    expect(s.hs.writes()).toEqual([]);
  });

  it('debounces changes into one write of the whole record, and a failure is shown and retried by the next change', async () => {
    const s = setup(json(404, { errcode: 'M_NOT_FOUND' }));
    s.start();
    await settle();
    s.store.getState().createFolder('One', null);
    await s.clock.advance(500);
    s.store.getState().createFolder('Two', null);
    await s.clock.advance(999);
    expect(s.hs.writes()).toHaveLength(0);
    s.hs.failWrites(500);
    await s.clock.advance(1);
    expect(s.hs.writes()).toHaveLength(1);
    expect(s.store.getState()).toMatchObject({ error: 'Failed to save folders', isSyncing: false });

    s.hs.failWrites(200);
    s.store.getState().createFolder('Three', null);
    await s.clock.advance(1000);
    expect(s.hs.writes()).toHaveLength(2);
    expect(s.store.getState().error).toBeNull();
    expect((s.hs.writes()[1].body as { version: number }).version).toBe(1);
  });

  it('a record from another device replaces the tree without being written back; an older echo is ignored', async () => {
    const s = setup(json(404, { errcode: 'M_NOT_FOUND' }));
    s.start();
    await settle();
    setAccountData(s.client, TYPE, { ...SERVER_RECORD, updatedAt: 2000 });
    await s.clock.advance(2000);
    expect(s.store.getState().folders.map((f) => f.name)).toEqual(['Work']);
    expect(s.hs.writes()).toEqual([]);

    s.tick(5000); // local change at 6000
    s.store.getState().createFolder('Mine', null);
    setAccountData(s.client, TYPE, { ...SERVER_RECORD, updatedAt: 5999 });
    expect(s.store.getState().folders.map((f) => f.name)).toEqual(['Work', 'Mine']);
  });

  it('never writes a record made by a newer version, not even when forced', async () => {
    const s = setup(json(200, { version: 2, folders: 'new shape' }));
    s.start();
    await settle();
    expect(s.store.getState()).toMatchObject({ isLoaded: true, newerVersion: true, folders: [] });
    expect(s.store.getState().createFolder('X', null)).toBe('');
    expect(s.store.getState().error).toBe('These folders were made by a newer version of Veyra and cannot be changed here.');
    await s.sync.forceSave();
    expect(s.hs.writes()).toEqual([]);
  });
});
