// The LiveKit token service (MatrixRTC's JWT exchange): a client posts
// {room, openid_token, device_id} to "/sfu/get"; the OpenID token is checked
// with the one homeserver this service serves (its federation userinfo
// endpoint), the user must be joined to the room (asked with the service's
// own homeserver admin token), and only then is a LiveKit token minted for
// the SFU room of that Matrix room. The OpenID token proves who the user is
// and grants nothing else; it is never logged or kept.
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { AccessToken } from 'livekit-server-sdk';

const MAX_BODY = 16 * 1024;
const TOKEN_TTL = '1h';
const USERINFO_TIMEOUT_MS = 10000;
// Room ids of recent room versions carry no server name.
const ROOM_ID = /^![\x21-\x7e]+$/;
const USER_ID = /^@[^\s:]+:[^\s]+$/;
const DEVICE_ID = /^[\x21-\x7e]{1,255}$/;

/** The SFU room of a Matrix room: a fixed-length name that reveals nothing of the room id. */
export function sfuRoomName(roomId) {
  return createHash('sha256').update(roomId, 'utf8').digest('base64url');
}

/** Parses the request body; answers the fields or an error text. */
export function parseExchangeRequest(body, serverName) {
  if (!body || typeof body !== 'object' || Array.isArray(body)) return { error: 'body must be a JSON object' };
  const { room, openid_token: openid, device_id: deviceId } = body;
  if (typeof room !== 'string' || !ROOM_ID.test(room) || room.length > 255) return { error: 'room must be a Matrix room id' };
  if (typeof deviceId !== 'string' || !DEVICE_ID.test(deviceId)) return { error: 'device_id must be a device id' };
  if (!openid || typeof openid !== 'object') return { error: 'openid_token must be an object' };
  const accessToken = openid.access_token;
  if (typeof accessToken !== 'string' || accessToken === '' || accessToken.length > 1024) return { error: 'openid_token.access_token is missing' };
  // Only the homeserver this service is configured for is asked: the client
  // cannot point the check at a server of its choosing.
  if (openid.matrix_server_name !== serverName) return { error: 'openid_token is not from this homeserver', status: 403 };
  return { room, deviceId, accessToken };
}

/**
 * Starts the service. `homeserverUrl` (or `setHomeserverUrl` later) is where
 * OpenID tokens are checked; `serverName` the Matrix server name they must
 * carry; `livekit` {url, apiKey, apiSecret} the SFU the tokens are for.
 */
export async function startRtcTokenService({ port = 0, host = '127.0.0.1', homeserverUrl = null, serverName = 'localhost', adminToken = null, livekit, log = (line) => console.log(line) }) {
  let hsUrl = homeserverUrl ? homeserverUrl.replace(/\/+$/, '') : null;
  let membershipToken = adminToken;
  const requests = [];

  /** Whether the user is joined to the room; null when the homeserver cannot tell. */
  async function isJoined(userId, roomId) {
    if (!hsUrl || !membershipToken) return null;
    const res = await fetch(`${hsUrl}/_synapse/admin/v1/rooms/${encodeURIComponent(roomId)}/members`, {
      headers: { authorization: `Bearer ${membershipToken}` },
      signal: AbortSignal.timeout(USERINFO_TIMEOUT_MS),
      redirect: 'error',
    });
    if (res.status === 404 || res.status === 400) return false;
    if (!res.ok) return null;
    const body = await res.json().catch(() => null);
    return Array.isArray(body?.members) ? body.members.includes(userId) : null;
  }

  async function confirmUser(accessToken) {
    if (!hsUrl) return null;
    const url = `${hsUrl}/_matrix/federation/v1/openid/userinfo?access_token=${encodeURIComponent(accessToken)}`;
    const res = await fetch(url, { signal: AbortSignal.timeout(USERINFO_TIMEOUT_MS), redirect: 'error' });
    if (!res.ok) return null;
    const info = await res.json().catch(() => null);
    const sub = info?.sub;
    if (typeof sub !== 'string' || !USER_ID.test(sub) || sub.slice(sub.indexOf(':') + 1) !== serverName) return null;
    return sub;
  }

  const answer = (res, status, body) => {
    res.writeHead(status, { 'content-type': 'application/json', 'cache-control': 'no-store' }).end(JSON.stringify(body));
  };

  const server = createServer((req, res) => {
    // Browsers post from the client's own origin; no cookies are involved.
    res.setHeader('access-control-allow-origin', '*');
    res.setHeader('access-control-allow-methods', 'POST, OPTIONS');
    res.setHeader('access-control-allow-headers', 'content-type');
    const path = new URL(req.url ?? '/', 'http://token').pathname;
    if (req.method === 'OPTIONS') {
      res.writeHead(204).end();
      return;
    }
    if (path !== '/sfu/get') {
      answer(res, 404, { errcode: 'M_NOT_FOUND', error: 'not found' });
      return;
    }
    if (req.method !== 'POST') {
      answer(res, 405, { errcode: 'M_UNRECOGNIZED', error: 'POST only' });
      return;
    }
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > MAX_BODY) {
        answer(res, 413, { errcode: 'M_TOO_LARGE', error: 'request too large' });
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', async () => {
      if (res.writableEnded) return;
      let body;
      try {
        body = JSON.parse(Buffer.concat(chunks).toString('utf8'));
      } catch {
        answer(res, 400, { errcode: 'M_NOT_JSON', error: 'body is not JSON' });
        return;
      }
      const parsed = parseExchangeRequest(body, serverName);
      if (parsed.error) {
        requests.push({ ok: false, reason: parsed.error });
        answer(res, parsed.status ?? 400, { errcode: 'M_BAD_JSON', error: parsed.error });
        return;
      }
      let userId = null;
      try {
        userId = await confirmUser(parsed.accessToken);
      } catch (err) {
        log(`[rtc-token] the homeserver could not be asked: ${err instanceof Error ? err.message : String(err)}`);
        requests.push({ ok: false, reason: 'homeserver unreachable' });
        answer(res, 502, { errcode: 'M_UNKNOWN', error: 'the homeserver could not confirm the token' });
        return;
      }
      if (!userId) {
        requests.push({ ok: false, reason: 'not confirmed' });
        answer(res, 401, { errcode: 'M_UNAUTHORIZED', error: 'the homeserver did not confirm the OpenID token' });
        return;
      }
      let joined = null;
      try {
        joined = await isJoined(userId, parsed.room);
      } catch (err) {
        log(`[rtc-token] room membership could not be checked: ${err instanceof Error ? err.message : String(err)}`);
      }
      if (joined === null) {
        requests.push({ ok: false, reason: 'membership unknown' });
        answer(res, 502, { errcode: 'M_UNKNOWN', error: 'room membership could not be checked' });
        return;
      }
      if (!joined) {
        requests.push({ ok: false, reason: 'not a member', userId });
        answer(res, 403, { errcode: 'M_FORBIDDEN', error: 'not a member of the room' });
        return;
      }
      const room = sfuRoomName(parsed.room);
      const token = new AccessToken(livekit.apiKey, livekit.apiSecret, { identity: `${userId}:${parsed.deviceId}`, name: userId, ttl: TOKEN_TTL });
      token.addGrant({ roomJoin: true, room, canPublish: true, canSubscribe: true, canPublishData: true });
      const jwt = await token.toJwt();
      requests.push({ ok: true, userId, room: parsed.room });
      log(`[rtc-token] token for ${userId} (device ${parsed.deviceId}) in ${parsed.room}`);
      answer(res, 200, { url: livekit.url, jwt });
    });
  });
  await new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, host, ok);
  });
  const url = `http://${host}:${server.address().port}`;
  return {
    url,
    port: server.address().port,
    /** What was asked so far (never the tokens themselves). */
    requests,
    setHomeserverUrl(next) {
      hsUrl = next.replace(/\/+$/, '');
    },
    /** The homeserver admin token that room membership is checked with. */
    setAdminToken(token) {
      membershipToken = token;
    },
    close() {
      return new Promise((r) => {
        server.closeAllConnections?.();
        server.close(() => r());
      });
    },
  };
}

/** The homeserver.yaml members that advertise this service as the MatrixRTC transport. */
export function synapseRtcConfig(serviceUrl) {
  return {
    experimental_features: { msc4143_enabled: true },
    matrix_rtc: { transports: [{ type: 'livekit', livekit_service_url: serviceUrl }] },
  };
}
