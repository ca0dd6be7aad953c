import { afterEach, describe, expect, it, vi } from 'vitest';
import { SLIDING_SYNC_PATH, SlidingRequestError, sendSlidingRequestAtBoot, takeSlidingRequestFromBoot } from './slidingSyncEarly';
import { SLIDING_SYNC_FEATURE, firstSlidingRequest } from './slidingSyncRules';
import { SLIDING_SYNC_SETTING_KEY } from './slidingSyncSetting';
import { STORED_VERSIONS_KEY } from '../serverInfo/storedVersions';

const SESSION = { baseUrl: 'https://hs.example/', userId: '@me:hs.example', deviceId: 'DEV', accessToken: 'token-1' };
const credentials = { ...SESSION };

function memoryStorage(items: Record<string, unknown>) {
  const map = new Map(Object.entries(items).map(([key, value]) => [key, JSON.stringify(value)]));
  return { getItem: (key: string) => map.get(key) ?? null, setItem: (key: string, value: string) => void map.set(key, value) };
}

const versions = (offers: boolean) => ({ baseUrl: SESSION.baseUrl, versions: ['v1.11'], unstable_features: { [SLIDING_SYNC_FEATURE]: offers } });

function answering(status: number, body: unknown) {
  return vi.fn(async () => new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } }));
}

afterEach(() => {
  takeSlidingRequestFromBoot(credentials);
});

describe('the first sliding request sent when the page boots', () => {
  it.each([
    { name: 'setting on, versions offer it', setting: { enabled: true, refusedBy: null }, stored: versions(true), sent: true },
    { name: 'setting on, versions unknown', setting: { enabled: true, refusedBy: null }, stored: undefined, sent: true },
    { name: 'setting on, versions lack it', setting: { enabled: true, refusedBy: null }, stored: versions(false), sent: false },
    { name: 'setting on, this server refused it', setting: { enabled: true, refusedBy: SESSION.baseUrl }, stored: versions(true), sent: false },
    { name: 'setting off', setting: { enabled: false, refusedBy: null }, stored: versions(true), sent: false },
    { name: 'no setting stored', setting: undefined, stored: versions(true), sent: false },
  ])('$name → sent: $sent', async ({ setting, stored, sent }) => {
    const fetchFn = answering(200, { pos: '1' });
    const items: Record<string, unknown> = {};
    if (setting) items[SLIDING_SYNC_SETTING_KEY] = setting;
    if (stored) items[STORED_VERSIONS_KEY] = stored;
    sendSlidingRequestAtBoot(SESSION, { storage: memoryStorage(items), fetchFn, openRoomId: null });
    const taken = takeSlidingRequestFromBoot(credentials);
    expect(taken !== null).toBe(sent);
    await taken?.answer;
    expect(fetchFn).toHaveBeenCalledTimes(sent ? 1 : 0);
  });

  it("asks the session's server, with its token, what the library's first request asks", async () => {
    const fetchFn = answering(200, { pos: '1', lists: {} });
    sendSlidingRequestAtBoot(SESSION, { storage: memoryStorage({ [SLIDING_SYNC_SETTING_KEY]: { enabled: true } }), fetchFn, openRoomId: '!open:hs.example' });
    await vi.waitFor(() => expect(fetchFn).toHaveBeenCalledTimes(1));
    const [url, init] = fetchFn.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe(`https://hs.example${SLIDING_SYNC_PATH}?timeout=30000`);
    expect(init.method).toBe('POST');
    expect(new Headers(init.headers).get('Authorization')).toBe('Bearer token-1');
    const expected = firstSlidingRequest('!open:hs.example', 30_000);
    expect(JSON.parse(String(init.body))).toEqual({ lists: expected.lists, room_subscriptions: expected.room_subscriptions, extensions: expected.extensions });
    const taken = takeSlidingRequestFromBoot(credentials);
    expect(taken?.body).toEqual(expected);
    await expect(taken?.answer).resolves.toEqual({ pos: '1', lists: {} });
  });

  it.each([
    { name: 'a refusal', status: 404, body: { errcode: 'M_UNRECOGNIZED' }, errcode: 'M_UNRECOGNIZED' },
    { name: 'a server error without JSON', status: 502, body: 'Bad gateway', errcode: undefined },
    { name: 'an answer that is no object', status: 200, body: 'hello', errcode: undefined },
  ])('$name fails with the status and code the start reads', async ({ status, body, errcode }) => {
    const fetchFn = vi.fn(async () => new Response(typeof body === 'string' ? body : JSON.stringify(body), { status }));
    sendSlidingRequestAtBoot(SESSION, { storage: memoryStorage({ [SLIDING_SYNC_SETTING_KEY]: { enabled: true } }), fetchFn, openRoomId: null });
    const failure = await takeSlidingRequestFromBoot(credentials)?.answer.catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(SlidingRequestError);
    expect(failure).toMatchObject({ httpStatus: status, errcode });
  });

  it.each([
    { name: 'another token (a new login)', other: { accessToken: 'token-2' } },
    { name: 'another device', other: { deviceId: 'OTHER' } },
    { name: 'another account', other: { userId: '@you:hs.example' } },
    { name: 'another server', other: { baseUrl: 'https://elsewhere.example/' } },
  ])('is given only to the client of the same session: $name gets none, and the request is dropped', async ({ other }) => {
    const fetchFn = vi.fn((_url: string, _init: RequestInit) => new Promise<Response>(() => undefined));
    sendSlidingRequestAtBoot(SESSION, { storage: memoryStorage({ [SLIDING_SYNC_SETTING_KEY]: { enabled: true } }), fetchFn: fetchFn as unknown as typeof fetch, openRoomId: null });
    await vi.waitFor(() => expect(fetchFn).toHaveBeenCalledTimes(1));
    const signal = (fetchFn.mock.calls[0] as unknown as [string, RequestInit])[1].signal;
    expect(takeSlidingRequestFromBoot({ ...credentials, ...other })).toBeNull();
    expect(signal?.aborted).toBe(true);
    // Taken (or dropped) once.
    expect(takeSlidingRequestFromBoot(credentials)).toBeNull();
  });
});
