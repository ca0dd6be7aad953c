import { EventEmitter } from 'node:events';
import { ClientEvent, Filter, MatrixEvent, type IPushRules, type MatrixClient } from 'matrix-js-sdk';
import { describe, expect, it, vi } from 'vitest';
import { sendStartupRequestsEarly, syncFilterName, syncWithoutWaitingForFilterUpload } from './startupRequests';

const USER = '@me:hs.example';

function fakeClient(storedFilterIds: Record<string, string> = {}) {
  const upload = {} as { promise: Promise<string>; resolve: (id: string) => void; reject: (error: Error) => void };
  upload.promise = new Promise<string>((resolve, reject) => Object.assign(upload, { resolve, reject }));
  const getOrCreateFilter = vi.fn((_name: string, _filter: Filter) => upload.promise);
  const createFilter = vi.fn(async () => {
    const filter = new Filter(USER);
    filter.filterId = await upload.promise;
    return filter;
  });
  const setFilterIdByName = vi.fn();
  const client = {
    getUserId: () => USER,
    store: { getFilterIdByName: (name: string) => storedFilterIds[name] ?? null, setFilterIdByName },
    getOrCreateFilter,
    createFilter,
  };
  return { client, getOrCreateFilter, createFilter, setFilterIdByName, upload };
}

const lazyFilter = () => {
  const filter = new Filter(USER);
  filter.setLazyLoadMembers(true);
  return filter;
};

describe('the sync filter of a start', () => {
  it.each([
    { name: 'a new device: the sync carries the filter at once and the upload goes on behind it', filterName: syncFilterName(USER), stored: {}, inline: true },
    { name: 'a device with an uploaded filter: the library checks and uses it', filterName: syncFilterName(USER), stored: { [syncFilterName(USER)]: '7' }, inline: false },
    { name: "another filter (left rooms): the library's own way", filterName: `${syncFilterName(USER)}_LEFT_ROOMS`, stored: {}, inline: false },
    { name: "a thread list's filter: the library's own way", filterName: 'THREAD_PANEL_!r_All', stored: {}, inline: false },
  ])('$name', async ({ filterName, stored, inline }) => {
    const { client, getOrCreateFilter, createFilter, setFilterIdByName, upload } = fakeClient(stored);
    syncWithoutWaitingForFilterUpload(client as unknown as MatrixClient);
    const filter = lazyFilter();
    const answer = client.getOrCreateFilter(filterName, filter);
    if (inline) {
      // Not waiting for the upload, which has not answered.
      const value = await answer;
      expect(JSON.parse(value)).toEqual(filter.getDefinition());
      expect(JSON.parse(value).room.state.lazy_load_members).toBe(true);
      expect(createFilter).toHaveBeenCalledWith(filter.getDefinition());
      // The uploaded filter's id is kept for the next start.
      upload.resolve('7');
      await vi.waitFor(() => expect(setFilterIdByName).toHaveBeenCalledWith(filterName, '7'));
    } else {
      expect(getOrCreateFilter).toHaveBeenCalledWith(filterName, filter);
      upload.resolve('7');
      expect(await answer).toBe('7');
    }
  });

  it('an upload that answers after a logout began keeps nothing; a failed one is no failure of the sync', async () => {
    for (const outcome of ['answered', 'failed'] as const) {
      const { client, setFilterIdByName, upload } = fakeClient();
      let stopped = false;
      syncWithoutWaitingForFilterUpload(client as unknown as MatrixClient, () => stopped);
      const answer = client.getOrCreateFilter(syncFilterName(USER), lazyFilter());
      stopped = true;
      if (outcome === 'answered') upload.resolve('7');
      else upload.reject(new Error('offline'));
      await expect(answer).resolves.toMatch(/^\{/);
      await new Promise((resolve) => setImmediate(resolve));
      expect(setFilterIdByName).not.toHaveBeenCalled();
    }
  });
});

describe('the requests before the first sync', () => {
  function startupClient() {
    const emitter = new EventEmitter();
    const pushRulesAnswer = {} as { resolve: (rules: IPushRules) => void; reject: (error: Error) => void };
    const client = {
      canSupport: new Map(),
      pushRules: undefined as IPushRules | undefined,
      getVersions: vi.fn(() => new Promise(() => {})),
      getPushRules: vi.fn(async () => ({ global: {} })),
      setPushRules: vi.fn((rules: IPushRules) => void (client.pushRules = rules)),
      http: { authedRequest: vi.fn(() => new Promise((resolve, reject) => Object.assign(pushRulesAnswer, { resolve, reject }))) },
      on: emitter.on.bind(emitter),
      off: emitter.off.bind(emitter),
    };
    const accountData = (type: string) => emitter.emit(ClientEvent.AccountData, new MatrixEvent({ type, content: {} }));
    return { client, pushRulesAnswer, accountData, lib: client as unknown as MatrixClient };
  }
  const RULES: IPushRules = { global: { override: [] } };
  const KNOWN = { versions: ['v1.4', 'v1.11'], unstable_features: {} };

  it('asks for both at once; the sync starts without either answer, on the versions the messenger already checked', async () => {
    const { client, lib } = startupClient();
    const fetchVersions = client.getVersions;
    sendStartupRequestsEarly(lib, () => KNOWN);
    expect(fetchVersions).toHaveBeenCalledTimes(1);
    expect(client.http.authedRequest).toHaveBeenCalledWith('GET', '/pushrules/');
    // Neither server answer has come.
    await expect(lib.getVersions()).resolves.toEqual(KNOWN);
    expect(client.canSupport.size).toBeGreaterThan(0);
    await expect(lib.getPushRules()).resolves.toEqual({ global: {} });
    expect(fetchVersions).toHaveBeenCalledTimes(1);
  });

  it('without versions checked before, the start waits for the server as the library does', async () => {
    const { client, lib } = startupClient();
    const fetchVersions = client.getVersions;
    sendStartupRequestsEarly(lib, () => null);
    void lib.getVersions();
    expect(fetchVersions).toHaveBeenCalledTimes(2);
  });

  it.each([
    { name: 'the answer before any account data is applied', accountDataFirst: null, applied: true },
    { name: "the sync's push rules first: the older answer is left out", accountDataFirst: 'm.push_rules', applied: false },
    { name: 'other account data first: the answer is applied', accountDataFirst: 'm.direct', applied: true },
  ])('push rules: $name', async ({ accountDataFirst, applied }) => {
    const { client, pushRulesAnswer, accountData, lib } = startupClient();
    sendStartupRequestsEarly(lib);
    await lib.getPushRules();
    if (accountDataFirst) accountData(accountDataFirst);
    pushRulesAnswer.resolve(RULES);
    await new Promise((resolve) => setImmediate(resolve));
    expect(client.setPushRules).toHaveBeenCalledTimes(applied ? 1 : 0);
    if (applied) expect(client.pushRules).toBe(RULES);
  });

  it('a failed early request is no failure of the start; later calls ask the server again', async () => {
    const { client, pushRulesAnswer, lib } = startupClient();
    const fetchRules = client.getPushRules;
    sendStartupRequestsEarly(lib);
    pushRulesAnswer.reject(new Error('down'));
    await expect(lib.getPushRules()).resolves.toEqual({ global: {} });
    await lib.getPushRules();
    expect(fetchRules).toHaveBeenCalledTimes(1);
  });
});
