import { createServer } from 'node:http';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { TokenVerifier } from 'livekit-server-sdk';
import { sfuRoomName, startRtcTokenService } from './server.mjs';

const LIVEKIT = { url: 'ws://127.0.0.1:1', apiKey: 'testkey', apiSecret: 'test-secret-of-at-least-32-characters!!' };
const GOOD = 'good-openid-token';

// Stands in for the homeserver's federation userinfo endpoint.
let userinfoAsked = [];
const ADMIN = 'service-admin-token';
const homeserver = createServer((req, res) => {
  const url = new URL(req.url, 'http://hs');
  const members = /^\/_synapse\/admin\/v1\/rooms\/([^/]+)\/members$/.exec(url.pathname);
  if (members) {
    if (req.headers.authorization !== `Bearer ${ADMIN}`) return void res.writeHead(401).end('{}');
    const roomId = decodeURIComponent(members[1]);
    if (roomId === '!unknown:localhost') return void res.writeHead(404).end('{}');
    const joined = roomId === '!room:localhost' || roomId.startsWith('!Dz4') ? ['@alice:localhost'] : ['@bob:localhost'];
    return void res.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify({ members: joined, total: joined.length }));
  }
  userinfoAsked.push(url.pathname);
  const token = url.searchParams.get('access_token');
  if (url.pathname === '/_matrix/federation/v1/openid/userinfo' && token === GOOD) {
    res.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify({ sub: '@alice:localhost' }));
  } else if (token === 'foreign-user') {
    res.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify({ sub: '@mallory:elsewhere' }));
  } else {
    res.writeHead(401, { 'content-type': 'application/json' }).end(JSON.stringify({ errcode: 'M_UNKNOWN_TOKEN' }));
  }
});

let service;
const logged = [];

beforeAll(async () => {
  await new Promise((r) => homeserver.listen(0, '127.0.0.1', r));
  service = await startRtcTokenService({
    homeserverUrl: `http://127.0.0.1:${homeserver.address().port}`,
    serverName: 'localhost',
    adminToken: ADMIN,
    livekit: LIVEKIT,
    log: (line) => logged.push(line),
  });
});
afterAll(async () => {
  await service.close();
  await new Promise((r) => homeserver.close(r));
});

const post = (body) =>
  fetch(`${service.url}/sfu/get`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: typeof body === 'string' ? body : JSON.stringify(body) });
const request = (overrides = {}) => ({
  room: '!room:localhost',
  device_id: 'DEVICEA',
  openid_token: { access_token: GOOD, token_type: 'Bearer', matrix_server_name: 'localhost', expires_in: 3600 },
  ...overrides,
});

describe('token service', () => {
  it('mints a LiveKit token for a confirmed user, for the SFU room of the Matrix room', async () => {
    const res = await post(request());
    expect(res.status).toBe(200);
    const { url, jwt } = await res.json();
    expect(url).toBe(LIVEKIT.url);
    const claims = await new TokenVerifier(LIVEKIT.apiKey, LIVEKIT.apiSecret).verify(jwt);
    expect(claims.sub).toBe('@alice:localhost:DEVICEA');
    expect(claims.video).toMatchObject({ roomJoin: true, room: sfuRoomName('!room:localhost'), canPublish: true, canSubscribe: true });
    expect(sfuRoomName('!room:localhost')).not.toBe(sfuRoomName('!other:localhost'));
    // Room ids of recent room versions have no server part.
    expect((await post(request({ room: '!Dz4Pj3y-QcX9aJvWmW8fUx_sZ0lH5n2bkE1qYtRoV7c' }))).status).toBe(200);
  });

  it.each([
    ['a token the homeserver does not confirm', request({ openid_token: { access_token: 'stolen', matrix_server_name: 'localhost' } }), 401, true],
    ['a user of another server', request({ openid_token: { access_token: 'foreign-user', matrix_server_name: 'localhost' } }), 401, true],
    ['a token of another homeserver (never asked)', request({ openid_token: { access_token: GOOD, matrix_server_name: 'evil.example' } }), 403, false],
    ['a user not joined to the room', request({ room: '!others:localhost' }), 403, true],
    ['a room the homeserver does not know', request({ room: '!unknown:localhost' }), 403, true],
    ['no token', request({ openid_token: null }), 400, false],
    ['a bad room id', request({ room: 'not-a-room' }), 400, false],
    ['a device id with spaces', request({ device_id: 'A B' }), 400, false],
    ['a body that is not JSON', '{nope', 400, false],
    ['a JSON array', '[]', 400, false],
  ])('refuses %s', async (_name, body, status, asksHomeserver) => {
    userinfoAsked = [];
    const res = await post(body);
    expect(res.status).toBe(status);
    expect(await res.json()).not.toHaveProperty('jwt');
    expect(userinfoAsked.length > 0).toBe(asksHomeserver);
  });

  it('refuses everyone while room membership cannot be checked', async () => {
    service.setAdminToken(null);
    try {
      expect((await post(request())).status).toBe(502);
    } finally {
      service.setAdminToken(ADMIN);
    }
  });

  it('never writes an OpenID token to its log or its request record', async () => {
    await post(request());
    await post(request({ openid_token: { access_token: 'secret-refused-token', matrix_server_name: 'localhost' } }));
    const everything = JSON.stringify([logged, service.requests]);
    expect(everything).not.toContain(GOOD);
    expect(everything).not.toContain('secret-refused-token');
    expect(logged.some((l) => l.includes('@alice:localhost'))).toBe(true);
  });

  it('answers the browser preflight and refuses other paths and methods', async () => {
    const pre = await fetch(`${service.url}/sfu/get`, { method: 'OPTIONS' });
    expect(pre.status).toBe(204);
    expect(pre.headers.get('access-control-allow-headers')).toContain('content-type');
    expect((await fetch(`${service.url}/sfu/get`)).status).toBe(405);
    expect((await fetch(`${service.url}/other`, { method: 'POST' })).status).toBe(404);
  });
});
