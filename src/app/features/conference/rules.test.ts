import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import {
  INCOMPLETE_SFU_ANSWER,
  buildTiles,
  countLiveParticipants,
  findRunningCall,
  gridColumns,
  newConferenceId,
  parseSfuAccess,
  pickLivekitServiceUrl,
  powerLevelsForMembers,
  roomConferenceInfo,
  tileName,
  tileUserId,
  usableServiceUrl,
  type StateLike,
} from './rules';

const NOW = 1_000_000;
const call = (stateKey: string, ts: number, content: Record<string, unknown> = {}, sender = '@org:hs'): StateLike => ({ stateKey, ts, sender, content });
const memberState = (user: string, callId: string, ...expires: number[]): StateLike => ({
  stateKey: user,
  sender: user,
  ts: 0,
  content: { 'm.calls': [{ 'm.call_id': callId, 'm.devices': expires.map((e, i) => ({ device_id: `D${i}`, session_id: 's', expires_ts: e, feeds: [] })) }] },
});

describe('the running conference of a room', () => {
  it('is the oldest call state that is not terminated', () => {
    expect(findRunningCall([call('new', 30), call('old', 10, { 'm.terminated': 'call_ended' }), call('mid', 20)])?.stateKey).toBe('mid');
    expect(findRunningCall([call('x', 1, { 'm.terminated': true })])).toBeNull();
    expect(findRunningCall([])).toBeNull();
  });

  it('counts members with an unexpired record of that conference, each once', () => {
    const members = [
      memberState('@a:hs', 'c1', NOW + 1, NOW - 5),
      memberState('@b:hs', 'c1', NOW - 1),
      memberState('@c:hs', 'other', NOW + 100),
      memberState('@d:hs', 'c1', NOW + 5, NOW + 6),
      { stateKey: '@e:hs', sender: '@e:hs', ts: 0, content: { 'm.calls': 'nonsense' } },
    ];
    expect(countLiveParticipants(members, 'c1', NOW)).toBe(2);
    expect(roomConferenceInfo([call('c1', 1, { 'm.type': 'm.video' })], members, NOW, () => 12)).toEqual({ groupCallId: 'c1', isVideo: true, participantCount: 2, limit: 12 });
  });
});

describe('transport discovery and SFU access', () => {
  it.each([
    ['https://sfu.example.org/', 'https://sfu.example.org'],
    ['http://127.0.0.1:8070', 'http://127.0.0.1:8070'],
    ['http://localhost:8070/', 'http://localhost:8070'],
    ['http://[::1]:1', 'http://[::1]:1'],
    ['http://sfu.example.org', null],
    ['http://192.0.2.2:8070', null],
    ['https://user:pw@sfu.example.org', null],
    ['javascript:alert(1)', null],
    ['not a url', null],
    [42, null],
  ])('the service address %s is usable as %s', (raw, want) => {
    expect(usableServiceUrl(raw)).toBe(want);
  });

  it('takes the first LiveKit transport with a service address', () => {
    expect(pickLivekitServiceUrl({ rtc_transports: [{ type: 'p2p' }, { type: 'livekit' }, { type: 'livekit', livekit_service_url: 'https://a' }, { type: 'livekit', livekit_service_url: 'https://b' }] })).toBe('https://a');
    expect(pickLivekitServiceUrl({})).toBeNull();
    expect(pickLivekitServiceUrl(null)).toBeNull();
  });

  it.each([
    [{ url: 'wss://sfu.example.org', jwt: 'j' }, true],
    [{ url: 'ws://127.0.0.1:7880', jwt: 'j' }, true],
    [{ url: 'ws://sfu.example.org', jwt: 'j' }, false],
    [{ url: 'https://sfu.example.org', jwt: 'j' }, false],
    [{ url: 'wss://sfu.example.org' }, false],
    [{ jwt: 'j' }, false],
    [{ url: 'wss://sfu.example.org', jwt: '' }, false],
    [null, false],
  ])('the token service answer %o is used: %s', (body, ok) => {
    if (ok) expect(parseSfuAccess(body)).toEqual(body);
    else expect(() => parseSfuAccess(body)).toThrow(INCOMPLETE_SFU_ANSWER);
  });

  it('hostile answers never throw anything but the incomplete-answer error', () => {
    fc.assert(
      fc.property(fc.anything(), (body) => {
        try {
          parseSfuAccess(body);
        } catch (error) {
          expect((error as Error).message).toBe(INCOMPLETE_SFU_ANSWER);
        }
        const url = pickLivekitServiceUrl(body);
        expect(url === null || typeof url === 'string').toBe(true);
      }),
    );
  });
});

describe('member power level', () => {
  it('sets only the member event to 0, keeping everything else; nothing to do when already 0', () => {
    const content = { users: { '@a:hs': 100 }, events: { 'm.room.name': 50 }, state_default: 50 };
    expect(powerLevelsForMembers(content)).toEqual({ users: { '@a:hs': 100 }, events: { 'm.room.name': 50, 'org.matrix.msc3401.call.member': 0 }, state_default: 50 });
    expect(powerLevelsForMembers({ events: { 'org.matrix.msc3401.call.member': 0 } })).toBeNull();
    expect(powerLevelsForMembers({ events: { 'org.matrix.msc3401.call.member': 50 } })).toEqual({ events: { 'org.matrix.msc3401.call.member': 0 } });
    expect(powerLevelsForMembers({ events: 'bad' })).toEqual({ events: { 'org.matrix.msc3401.call.member': 0 } });
  });
});

describe('tiles', () => {
  it.each([
    ['@alice:hs:DEVICE', '@alice:hs'],
    ['@alice:hs', '@alice'],
    [':odd', ':odd'],
    ['plain', 'plain'],
  ])('identity %s belongs to %s', (identity, userId) => {
    expect(tileUserId(identity)).toBe(userId);
  });

  it.each([[0, 1], [1, 1], [2, 2], [4, 2], [5, 3], [9, 3], [10, 4], [30, 4]])('%i tiles use %i columns', (n, columns) => {
    expect(gridColumns(n)).toBe(columns);
  });

  it('puts screen shares first and never plays the local participant’s own audio', () => {
    const tiles = buildTiles([
      { identity: '@me:hs:A', isLocal: true, camera: 'cam-me', microphone: 'mic-me', screen: 'scr-me' },
      { identity: '@bob:hs:B', isLocal: false, camera: undefined, microphone: 'mic-bob', screen: 'scr-bob', screenAudio: 'sa-bob' },
    ]);
    expect(tiles.map((t) => [t.key, t.videoTrack, t.audioTrack])).toEqual([
      ['@me:hs:A:screen', 'scr-me', undefined],
      ['@bob:hs:B:screen', 'scr-bob', 'sa-bob'],
      ['@me:hs:A:camera', 'cam-me', undefined],
      ['@bob:hs:B:camera', undefined, 'mic-bob'],
    ]);
  });

  it('labels a tile by the member name, else the localpart, else the id; conference ids are 32 hex digits', () => {
    expect([tileName('Bob', '@bob:hs'), tileName(undefined, '@bob:hs'), tileName(undefined, 'weird')]).toEqual(['Bob', 'bob', 'weird']);
    expect(newConferenceId(() => '123e4567-e89b-12d3-a456-426614174000')).toBe('123e4567e89b12d3a456426614174000');
  });
});
