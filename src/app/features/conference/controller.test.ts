import { EventEmitter } from 'node:events';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { MatrixClient } from 'matrix-js-sdk';
import * as sdk from './sdk';
import { configureConferenceEnvironment, initGroupCallController, leaveConference, startOrJoinConference, type ControllerEnvironment } from './controller';
import { ConferenceFullError, NO_TRANSPORT, NOT_INITIALISED } from './rules';
import { conferenceStore } from './store';
import type { SfuConnection } from './sfu';

const ROOM = '!group:hs';
const ME = '@me:hs';
const SERVICE = 'https://rtc.example.org';

interface Sent { type: string; key: string; content: Record<string, unknown> }

function fakeClient(opts: { transports?: unknown; state?: Record<string, Array<{ key: string; sender: string; content: Record<string, unknown> }>> } = {}) {
  const sent: Sent[] = [];
  const asked: string[] = [];
  const state = opts.state ?? {};
  const emitter = new EventEmitter();
  const client = Object.assign(emitter, {
    http: {
      authedRequest: vi.fn(async (_m: string, _p: string, _q: unknown, _b: unknown, o: { prefix: string }) => {
        asked.push(o.prefix);
        if (o.prefix.includes('/v1/') || opts.transports === undefined) throw Object.assign(new Error('M_UNRECOGNIZED'), { httpStatus: 404 });
        return opts.transports;
      }),
    },
    getRoom: () => ({
      name: 'Group',
      currentState: {
        getStateEvents: (type: string, key?: string) => {
          const list = (state[type] ?? []).map((e, i) => ({ getStateKey: () => e.key, getSender: () => e.sender, getTs: () => i, getContent: () => e.content }));
          return key === undefined ? list : list.find((e) => e.getStateKey() === key) ?? null;
        },
      },
    }),
    sendStateEvent: vi.fn(async (_room: string, type: string, content: Record<string, unknown>, key: string) => {
      sent.push({ type, key, content });
      return { event_id: `$${sent.length}` };
    }),
    getSafeUserId: () => ME,
    getDeviceId: () => 'DEV',
    getOpenIdToken: vi.fn(async () => ({ access_token: 'openid', matrix_server_name: 'hs' })),
  });
  return { client: client as unknown as MatrixClient, sent, asked, raw: client };
}

let restore: ControllerEnvironment;
let stop: () => void = () => undefined;

function environment(connect: () => Promise<SfuConnection>) {
  restore = configureConferenceEnvironment({
    now: () => 1_000_000,
    loadSdk: async () => sdk,
    loadSfu: async () => ({ connectSfu: connect }) as never,
    fetch: vi.fn(async () => new Response(JSON.stringify({ url: 'wss://sfu.example.org', jwt: 'jwt' }), { status: 200 })) as unknown as typeof fetch,
    uuid: () => '00000000-0000-4000-8000-000000000001',
    pollIntervalMs: 60_000,
  });
}

const okConnection = () => Promise.resolve({ room: {} as never, setMicrophone: async () => true, setCamera: async () => true, setScreenshare: async () => false, disconnect: vi.fn(async () => undefined) });

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => undefined));
afterEach(async () => {
  await leaveConference();
  stop();
  configureConferenceEnvironment(restore);
  vi.restoreAllMocks();
});

describe('conference controller', () => {
  it('fails without a running controller', async () => {
    environment(okConnection);
    await expect(startOrJoinConference(ROOM, true)).rejects.toThrow(NOT_INITIALISED);
  });

  it('without an advertised transport: asks the stable path then the unstable one, fails with the reason and sends nothing', async () => {
    environment(okConnection);
    const f = fakeClient({ transports: { rtc_transports: [{ type: 'livekit', livekit_service_url: 'http://sfu.example.org' }] } });
    stop = initGroupCallController(f.client);
    await expect(startOrJoinConference(ROOM, true)).rejects.toThrow(NO_TRANSPORT);
    expect(f.asked).toEqual(['/_matrix/client/v1/rtc/transports', '/_matrix/client/unstable/org.matrix.msc4143/rtc/transports']);
    expect(f.sent).toEqual([]);
    expect(f.raw.getOpenIdToken).not.toHaveBeenCalled();
    expect(conferenceStore.getState().active).toBeNull();
  });

  it('starting: member power level, call state with the service address, then the membership; the store holds the conference', async () => {
    environment(okConnection);
    const f = fakeClient({ transports: { rtc_transports: [{ type: 'livekit', livekit_service_url: SERVICE }] }, state: { 'm.room.power_levels': [{ key: '', sender: ME, content: { events: {} } }] } });
    stop = initGroupCallController(f.client);
    await startOrJoinConference(ROOM, false);
    expect(f.sent.map((s) => s.type)).toEqual(['m.room.power_levels', 'org.matrix.msc3401.call', 'org.matrix.msc3401.call.member']);
    expect(f.sent[1]).toMatchObject({ key: '00000000000040008000000000000001', content: { 'm.type': 'm.voice', 'm.intent': 'm.prompt', 'io.element.livekit_service_url': SERVICE } });
    expect(conferenceStore.getState().active).toMatchObject({ roomId: ROOM, isVideo: false, videoMuted: true, participantCount: 1, limit: 12, transport: 'livekit' });
    // A second press in the same room does nothing.
    await startOrJoinConference(ROOM, false);
    expect(f.sent).toHaveLength(3);
  });

  it('a media failure withdraws the membership, disconnects and clears the store', async () => {
    environment(() => Promise.reject(new Error('Permission denied')));
    const running = { key: 'c1', sender: '@org:hs', content: { 'm.type': 'm.video', 'io.element.livekit_service_url': SERVICE } };
    const f = fakeClient({ state: { 'org.matrix.msc3401.call': [running] } });
    stop = initGroupCallController(f.client);
    await expect(startOrJoinConference(ROOM, true)).rejects.toThrow('Permission denied');
    const members = f.sent.filter((s) => s.type === 'org.matrix.msc3401.call.member').map((s) => (s.content['m.calls'] as unknown[]).length);
    expect(members).toEqual([1, 0]);
    expect(f.sent.some((s) => s.type === 'org.matrix.msc3401.call' || s.type === 'm.room.power_levels')).toBe(false);
    expect(conferenceStore.getState().active).toBeNull();
  });

  it('a full conference denies the seat with its limit and publishes nothing', async () => {
    environment(okConnection);
    configureConferenceEnvironment({ participantLimit: () => 1 });
    const running = { key: 'c1', sender: '@org:hs', content: { 'm.type': 'm.voice', 'io.element.livekit_service_url': SERVICE } };
    const other = { key: '@bob:hs', sender: '@bob:hs', content: { 'm.calls': [{ 'm.call_id': 'c1', 'm.devices': [{ device_id: 'B', session_id: 's', expires_ts: 2_000_000, feeds: [] }] }] } };
    const f = fakeClient({ state: { 'org.matrix.msc3401.call': [running], 'org.matrix.msc3401.call.member': [other] } });
    stop = initGroupCallController(f.client);
    const error = await startOrJoinConference(ROOM, false).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ConferenceFullError);
    expect((error as ConferenceFullError).limit).toBe(1);
    expect(f.sent).toEqual([]);
    expect(conferenceStore.getState().active).toBeNull();
  });
});
