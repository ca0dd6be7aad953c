/** @vitest-environment jsdom */
// The first sync of a new login sent before the client's start, against the
// real Matrix library: its own first sync must take the early answer, so the
// query built ahead has to be the library's, byte for byte.
import { ClientEvent, SetPresence, SyncState, createClient, type MatrixClient } from 'matrix-js-sdk';
import { buildFeatureSupportMap } from 'matrix-js-sdk/lib/feature';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { adoptEarlySync, firstSyncQuery, sameSyncQuery, sendFirstSyncEarly, sendStartupRequestsEarly, syncWithoutWaitingForFilterUpload } from './startupRequests';
import { PREFLIGHT_PLACEHOLDER_AUTHORIZATION, sendFirstSyncAtLogin, takeFirstSyncOfLogin, warmFirstSyncPreflight } from './loginSync';
import { SLIDING_SYNC_SETTING_KEY } from './slidingSyncSetting';
import { forgetAnsweredVersions, noteAnsweredVersions } from '../serverInfo/answeredVersions';
import { SYNC_START_OPTIONS, startClient } from './startClient';

const BASE = 'https://hs.example';
const USER = '@me:hs.example';

interface Seen {
  url: URL;
  aborted: () => boolean;
}

const json = (status: number, body: unknown) => new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } });

/** A homeserver answering what a start asks; `syncAnswers` are used in turn for the syncs (the last one repeats). */
function homeserver(versions: string[], syncAnswers: Array<(signal?: AbortSignal) => Response | Promise<Response>>) {
  const syncs: Seen[] = [];
  let next = 0;
  const fetchFn = async (input: RequestInfo | URL, init?: RequestInit): Promise<Response> => {
    const url = new URL(typeof input === 'string' || input instanceof URL ? input : input.url);
    const path = url.pathname;
    if (path === '/_matrix/client/versions') return json(200, { versions, unstable_features: {} });
    if (path.endsWith('/pushrules/')) return json(200, { global: {} });
    if (path.endsWith('/filter')) return json(200, { filter_id: '1' });
    if (path.endsWith('/sync')) {
      const signal = init?.signal ?? undefined;
      syncs.push({ url, aborted: () => signal?.aborted === true });
      const answer = syncAnswers[Math.min(next++, syncAnswers.length - 1)];
      return answer(signal);
    }
    return json(404, { errcode: 'M_UNRECOGNIZED', error: 'not here' });
  };
  return { fetchFn, syncs };
}

const okSync = () => json(200, { next_batch: 's1', rooms: { join: {} }, account_data: { events: [] } });

const clients: MatrixClient[] = [];
afterEach(() => {
  for (const client of clients.splice(0)) client.stopClient();
  localStorage.clear();
  forgetAnsweredVersions();
});

/** An answer that never comes: the request ends only when it is aborted. */
const hanging = (signal?: AbortSignal) => new Promise<Response>((_, reject) => signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError'))));

async function startNewDevice(versions: string[], syncAnswers: Array<(signal?: AbortSignal) => Response | Promise<Response>>, options: { sharePresence: boolean; limit?: number }) {
  const server = homeserver(versions, syncAnswers);
  const client = createClient({ baseUrl: BASE, userId: USER, deviceId: 'DEV', accessToken: 'token', fetchFn: server.fetchFn as typeof fetch, timelineSupport: true });
  clients.push(client);
  const known = { versions, unstable_features: {} };
  syncWithoutWaitingForFilterUpload(client);
  sendStartupRequestsEarly(client, () => known);
  const query = firstSyncQuery(USER, await buildFeatureSupportMap(known), {
    initialSyncLimit: options.limit ?? SYNC_START_OPTIONS.initialSyncLimit!,
    lazyLoadMembers: SYNC_START_OPTIONS.lazyLoadMembers!,
    presence: options.sharePresence ? SetPresence.Online : SetPresence.Offline,
  });
  const early = sendFirstSyncEarly(client, query);
  const prepared = new Promise<void>((resolve) => client.on(ClientEvent.Sync, (state: SyncState) => state === SyncState.Prepared && resolve()));
  await startClient(client, options.sharePresence);
  return { client, server, early, prepared };
}

describe('the first sync of a new login, sent early', () => {
  it.each([
    { name: 'presence shared, a current server', versions: ['v1.11'], sharePresence: true },
    { name: 'presence not shared, a current server', versions: ['v1.11'], sharePresence: false },
    { name: 'a server without thread notifications', versions: ['r0.6.1'], sharePresence: true },
  ])("$name: the library's first sync is the early one", async ({ versions, sharePresence }) => {
    const { server, prepared } = await startNewDevice(versions, [okSync], { sharePresence });
    await prepared;
    const initial = server.syncs.filter((s) => !s.url.searchParams.has('since'));
    expect(initial).toHaveLength(1);
    expect(initial[0].aborted()).toBe(false);
    // A user who does not share presence is not marked online by the early request.
    expect(initial[0].url.searchParams.get('set_presence')).toBe(sharePresence ? 'online' : 'offline');
  });

  it('a library asking something else sends its own request and the early one is dropped', async () => {
    const { server, prepared } = await startNewDevice(['v1.11'], [hanging, okSync], { sharePresence: true, limit: 5 });
    await prepared;
    const initial = server.syncs.filter((s) => !s.url.searchParams.has('since'));
    expect(initial).toHaveLength(2);
    expect(initial[0].aborted()).toBe(true);
    expect(JSON.parse(initial[1].url.searchParams.get('filter')!).room.timeline.limit).toBe(SYNC_START_OPTIONS.initialSyncLimit);
  });

  it('a failed early request is asked again at once, without the sync going to its error state', async () => {
    const states: SyncState[] = [];
    const { client, server, prepared } = await startNewDevice(['v1.11'], [() => json(502, { errcode: 'M_UNKNOWN', error: 'bad gateway' }), okSync], { sharePresence: true });
    client.on(ClientEvent.Sync, (state: SyncState) => states.push(state));
    await prepared;
    expect(server.syncs.filter((s) => !s.url.searchParams.has('since'))).toHaveLength(2);
    expect(states).not.toContain(SyncState.Error);
  });

  it('a start that failed cancels the early request and leaves the library its own requests', async () => {
    const server = homeserver(['v1.11'], [hanging]);
    const client = createClient({ baseUrl: BASE, userId: USER, deviceId: 'DEV', accessToken: 'token', fetchFn: server.fetchFn as typeof fetch });
    const own = client.http.authedRequest;
    const early = sendFirstSyncEarly(client, { filter: '{}', timeout: 0 });
    early.cancel();
    expect(client.http.authedRequest).toBe(own);
    await expect.poll(() => server.syncs.length).toBe(1);
    expect(server.syncs[0].aborted()).toBe(true);
  });
});

describe('the first sync sent at the login answer', () => {
  // Every login has its own token.
  let logins = 0;
  let SESSION = { accessToken: 'token', userId: USER, deviceId: 'NEW', baseUrl: BASE };
  beforeEach(() => void (SESSION = { ...SESSION, accessToken: `token-${++logins}` }));

  it('is the one the started client uses: the server computes one first sync', async () => {
    noteAnsweredVersions(BASE, { versions: ['v1.11'], unstable_features: {} });
    const server = homeserver(['v1.11'], [okSync]);
    await sendFirstSyncAtLogin(SESSION, Promise.resolve(), { fetchFn: server.fetchFn as typeof fetch, storage: localStorage });
    expect(server.syncs).toHaveLength(1);
    const client = createClient({ baseUrl: BASE, userId: USER, deviceId: 'NEW', accessToken: SESSION.accessToken, fetchFn: server.fetchFn as typeof fetch });
    clients.push(client);
    sendStartupRequestsEarly(client, () => ({ versions: ['v1.11'], unstable_features: {} }));
    const early = await takeFirstSyncOfLogin(SESSION);
    expect(early).not.toBeNull();
    adoptEarlySync(client, early!);
    const prepared = new Promise<void>((resolve) => client.on(ClientEvent.Sync, (state: SyncState) => state === SyncState.Prepared && resolve()));
    await startClient(client, true);
    await prepared;
    expect(server.syncs.filter((s) => !s.url.searchParams.has('since'))).toHaveLength(1);
  });

  it.each([
    { name: 'the session could not be stored', stored: () => Promise.reject(new Error('quota')), another: false, versions: true, sent: true },
    { name: 'another session starts', stored: () => Promise.resolve(), another: true, versions: true, sent: true },
    { name: 'the versions are unknown', stored: () => Promise.resolve(), another: false, versions: false, sent: false },
  ])('$name: nothing is handed over, and what went out is aborted', async ({ stored, another, versions, sent }) => {
    if (versions) noteAnsweredVersions(BASE, { versions: ['v1.11'], unstable_features: {} });
    const server = homeserver(['v1.11'], [hanging]);
    const storing = stored();
    storing.catch(() => undefined);
    await sendFirstSyncAtLogin(SESSION, storing, { fetchFn: server.fetchFn as typeof fetch, storage: localStorage });
    await storing.catch(() => undefined);
    expect(await takeFirstSyncOfLogin({ accessToken: another ? 'another' : SESSION.accessToken })).toBeNull();
    expect(server.syncs).toHaveLength(sent ? 1 : 0);
    if (sent) await expect.poll(() => server.syncs[0].aborted()).toBe(true);
  });

  it('a start that looked before the request was ready: the request is not sent at all', async () => {
    noteAnsweredVersions(BASE, { versions: ['v1.11'], unstable_features: {} });
    const server = homeserver(['v1.11'], [okSync]);
    expect(await takeFirstSyncOfLogin(SESSION)).toBeNull();
    await sendFirstSyncAtLogin(SESSION, Promise.resolve(), { fetchFn: server.fetchFn as typeof fetch, storage: localStorage });
    expect(server.syncs).toHaveLength(0);
  });
});

describe("the first sync's CORS check made while the login is on its way", () => {
  let logins = 0;
  let SESSION = { accessToken: 'token', userId: USER, deviceId: 'NEW', baseUrl: BASE };
  beforeEach(() => void (SESSION = { ...SESSION, accessToken: `warm-token-${++logins}` }));

  /** What the warm-up sent: its address and headers. */
  function warmUp(answer: () => Promise<unknown>) {
    const sent: Array<{ url: string; authorization: string | undefined }> = [];
    const fetchFn = (url: string, init: RequestInit) => {
      sent.push({ url, authorization: (init.headers as Record<string, string> | undefined)?.Authorization });
      return answer();
    };
    return { sent, fetchFn };
  }

  it.each([
    { name: 'the server refuses the placeholder', answer: () => Promise.resolve(json(401, { errcode: 'M_UNKNOWN_TOKEN', error: 'Unknown token' })) },
    { name: 'the request fails', answer: () => Promise.reject(new TypeError('Failed to fetch')) },
  ])('asks for the very address of the first sync without a token ($name), and the real one follows unchanged', async ({ answer }) => {
    noteAnsweredVersions(BASE, { versions: ['v1.11'], unstable_features: {} });
    const warm = warmUp(answer);
    await warmFirstSyncPreflight(`${BASE}/`, { fetchFn: warm.fetchFn, storage: localStorage });
    expect(warm.sent).toEqual([{ url: expect.stringContaining(`${BASE}/_matrix/client/v3/sync?`), authorization: PREFLIGHT_PLACEHOLDER_AUTHORIZATION }]);
    expect(warm.sent[0].url).not.toContain(SESSION.accessToken);

    const server = homeserver(['v1.11'], [okSync]);
    const seenAuth: string[] = [];
    const fetchFn = (input: RequestInfo | URL, init?: RequestInit) => {
      seenAuth.push((init?.headers as Record<string, string>).Authorization);
      return server.fetchFn(input, init);
    };
    await sendFirstSyncAtLogin(SESSION, Promise.resolve(), { fetchFn: fetchFn as typeof fetch, storage: localStorage });
    expect(server.syncs.map((s) => s.url.href)).toEqual([warm.sent[0].url]);
    expect(seenAuth).toEqual([`Bearer ${SESSION.accessToken}`]);
    const early = await takeFirstSyncOfLogin(SESSION);
    await expect(early!.answer).resolves.toMatchObject({ next_batch: 's1' });
  });

  it.each([
    { name: 'the versions are unknown', versions: false, sliding: false },
    { name: 'sliding sync is switched on', versions: true, sliding: true },
  ])('sends nothing when the login sends no first sync: $name', async ({ versions, sliding }) => {
    if (versions) noteAnsweredVersions(BASE, { versions: ['v1.11'], unstable_features: {} });
    if (sliding) localStorage.setItem(SLIDING_SYNC_SETTING_KEY, JSON.stringify({ enabled: true, refusedBy: null }));
    const warm = warmUp(() => Promise.resolve(json(401, {})));
    await warmFirstSyncPreflight(BASE, { fetchFn: warm.fetchFn, storage: localStorage });
    expect(warm.sent).toHaveLength(0);
  });

  it('a login whose session names another server: its first sync keeps an address of its own', async () => {
    noteAnsweredVersions(BASE, { versions: ['v1.11'], unstable_features: {} });
    noteAnsweredVersions('https://elsewhere.example', { versions: ['v1.11'], unstable_features: {} });
    const warm = warmUp(() => Promise.resolve(json(401, {})));
    await warmFirstSyncPreflight(BASE, { fetchFn: warm.fetchFn, storage: localStorage });
    const server = homeserver(['v1.11'], [hanging]);
    await sendFirstSyncAtLogin({ ...SESSION, baseUrl: 'https://elsewhere.example' }, Promise.resolve(), { fetchFn: server.fetchFn as typeof fetch, storage: localStorage });
    expect(server.syncs).toHaveLength(1);
    expect(server.syncs[0].url.origin).toBe('https://elsewhere.example');
    (await takeFirstSyncOfLogin(SESSION))?.abort.abort();
  });
});

describe('sync queries that ask the same', () => {
  it.each([
    { a: { filter: '{}', timeout: 0, _cacheBuster: 1 }, b: { filter: '{}', timeout: 0, _cacheBuster: 2 }, same: true },
    { a: { filter: '{}', timeout: 0, set_presence: 'online' }, b: { filter: '{}', timeout: 0 }, same: true },
    { a: { filter: '{}', timeout: 0, set_presence: 'offline' }, b: { filter: '{}', timeout: 0 }, same: false },
    { a: { filter: '{}', timeout: 0 }, b: { filter: '{}', timeout: 0, since: 's1' }, same: false },
    { a: { filter: '{"a":1}', timeout: 0 }, b: { filter: '{}', timeout: 0 }, same: false },
    { a: { filter: '{}', timeout: 0 }, b: { filter: '{}', timeout: 30000 }, same: false },
    { a: { filter: '{}', timeout: 0, since: undefined }, b: { timeout: 0, filter: '{}' }, same: true },
  ])('$a / $b → $same', ({ a, b, same }) => {
    expect(sameSyncQuery(a, b)).toBe(same);
    expect(sameSyncQuery(b, a)).toBe(same);
  });
});
