// Stand-in for the anonymous-browser service: sessions created and deleted
// with the user's Matrix access token (checked with the homeserver), the
// pool's countries, and per session a WebSocket stream that sends generated
// JPEG screen images and navigation messages and takes pointer, wheel,
// keyboard, navigation, resize and history input back.
//
// Everything it hears is kept in an event log (session created or deleted,
// each input message) that tests read through the loopback control API.
import { createServer } from 'node:http';
import { randomBytes, timingSafeEqual } from 'node:crypto';
import { WebSocketServer } from 'ws';
import { renderFrame } from './frames.mjs';

const CORS = {
  'access-control-allow-origin': '*',
  'access-control-allow-headers': 'authorization, content-type',
  'access-control-allow-methods': 'GET, POST, DELETE, OPTIONS',
  'cache-control': 'no-store',
};
export const DEFAULT_COUNTRIES = ['de', 'nl', 'us'];
export const DEFAULT_VIEWPORT = { width: 1280, height: 720 };
const MAX_BODY = 64 * 1024;
const HOLD_LIMIT_MS = 30_000;
// A slow client is not sent more frames while this much is still queued.
const MAX_BUFFERED = 2 * 1024 * 1024;

function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > MAX_BODY) {
        reject(new Error('body too large'));
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    req.on('error', reject);
  });
}

const clampSize = (value, fallback, min, max) => {
  const n = typeof value === 'number' && Number.isFinite(value) ? Math.round(value) : 0;
  return n <= 0 ? fallback : Math.min(max, Math.max(min, n));
};

function sameSecret(a, b) {
  const x = Buffer.from(String(a));
  const y = Buffer.from(String(b));
  return x.length === y.length && timingSafeEqual(x, y);
}

/**
 * Starts the service. `homeserverUrl` is asked who a bearer token belongs to
 * (without it any non-empty token passes: only for a service started by hand).
 * `fps` and `frameScale` (image size relative to the session's viewport) set
 * the stream (`frameWidth` × `frameHeight` fixes the image size instead, and
 * `detail` adds grain so the images weigh what real pages do); with `cycle` > 0
 * the images repeat every `cycle` frames and are encoded once (benchmarks).
 * `controlToken` enables "/_control/…".
 */
export async function startAnonBrowser({
  port = 0,
  host = '127.0.0.1',
  homeserverUrl = null,
  controlToken = null,
  countries = DEFAULT_COUNTRIES,
  fps = 4,
  frameScale = 0.25,
  cycle = 0,
  quality = 60,
  frameWidth = 0,
  frameHeight = 0,
  detail = false,
} = {}) {
  const tokens = new Map(); // token → { userId, at }
  const sessions = new Map();
  const events = [];
  const sockets = new Set();
  const control = { hold: false, failDeletes: 0, waiting: new Set() };
  let seq = 0;
  const log = (event) => events.push({ seq: ++seq, at: Date.now(), ...event });

  async function userOf(authorization) {
    const match = /^Bearer (.+)$/.exec(authorization ?? '');
    if (!match) return null;
    const token = match[1];
    const cached = tokens.get(token);
    if (cached && Date.now() - cached.at < 60_000) return cached.userId;
    if (!homeserverUrl) return '@anyone:localhost';
    try {
      const res = await fetch(`${homeserverUrl}/_matrix/client/v3/account/whoami`, { headers: { authorization: `Bearer ${token}` } });
      if (!res.ok) return null;
      const { user_id: userId } = await res.json();
      tokens.set(token, { userId, at: Date.now() });
      return userId;
    } catch {
      return null;
    }
  }

  const send = (res, status, body) => {
    res.writeHead(status, { ...CORS, 'content-type': 'application/json; charset=utf-8' });
    res.end(JSON.stringify(body));
  };

  /** Waits while tests hold session creation (so "Connecting…" can be seen). */
  function released() {
    if (!control.hold) return Promise.resolve();
    return new Promise((resolve) => {
      const entry = { resolve, timer: setTimeout(() => done(), HOLD_LIMIT_MS) };
      const done = () => {
        clearTimeout(entry.timer);
        control.waiting.delete(entry);
        resolve();
      };
      entry.resolve = done;
      control.waiting.add(entry);
    });
  }

  // -- the stream ------------------------------------------------------------------

  function frameSize(session) {
    if (frameWidth > 0 && frameHeight > 0) return { width: frameWidth, height: frameHeight };
    return {
      width: Math.max(64, Math.round(session.width * frameScale)),
      height: Math.max(36, Math.round(session.height * frameScale)),
    };
  }

  /** The next frame as the message text to send (cached frames are cached as text). */
  function nextFrame(session) {
    session.frame += 1;
    const { width, height } = frameSize(session);
    if (cycle > 0) {
      const pointer = session.pointer ? `${session.pointer.x},${session.pointer.y}` : '';
      const key = `${session.url}|${width}x${height}|${pointer}|${session.frame % cycle}`;
      let image = session.cache.get(key);
      if (!image) {
        if (session.cache.size > 4 * cycle) session.cache.clear();
        const data = Buffer.from(renderFrame({ width, height, url: session.url, frame: session.frame % cycle, pointer: session.pointer, quality, detail })).toString('base64');
        image = JSON.stringify({ type: 'frame', data });
        session.cache.set(key, image);
      }
      return image;
    }
    const data = Buffer.from(renderFrame({ width, height, url: session.url, frame: session.frame, pointer: session.pointer, quality, detail })).toString('base64');
    return JSON.stringify({ type: 'frame', data });
  }

  function broadcast(session, message) {
    const text = JSON.stringify(message);
    for (const socket of session.sockets) if (socket.readyState === socket.OPEN) socket.send(text);
  }

  function tick(session) {
    const ready = [...session.sockets].filter((s) => s.readyState === s.OPEN && s.bufferedAmount < MAX_BUFFERED);
    if (ready.length === 0) return;
    const text = nextFrame(session);
    for (const socket of ready) socket.send(text);
  }

  // Frames keep to the clock: a late tick is followed by an earlier one, not by a drift.
  function startTicking(session) {
    if (session.timer) return;
    const interval = 1000 / fps;
    let due = performance.now() + interval;
    const step = () => {
      tick(session);
      due += interval;
      const now = performance.now();
      if (due < now - interval) due = now + interval;
      session.timer = setTimeout(step, Math.max(0, due - now));
    };
    session.timer = setTimeout(step, interval);
  }

  function stopTicking(session) {
    if (!session.timer) return;
    clearTimeout(session.timer);
    session.timer = null;
  }

  function navigate(session, url) {
    session.url = url;
    session.cache.clear();
    broadcast(session, { type: 'nav', url, loading: true });
    setTimeout(() => sessions.get(session.id) === session && broadcast(session, { type: 'nav', url: session.url, loading: false }), 50);
  }

  function onInput(session, raw) {
    let message;
    try {
      message = JSON.parse(String(raw));
    } catch {
      log({ kind: 'garbage', sessionId: session.id, userId: session.owner });
      return;
    }
    if (typeof message !== 'object' || message === null || Array.isArray(message)) return;
    log({ kind: 'input', sessionId: session.id, userId: session.owner, message });
    switch (message.type) {
      case 'mouse':
        if (message.action === 'down' && Number.isFinite(message.x) && Number.isFinite(message.y)) {
          session.pointer = { x: message.x, y: message.y, viewportWidth: session.width, viewportHeight: session.height };
        }
        break;
      case 'navigate':
        if (typeof message.url === 'string' && message.url !== '') {
          session.history = session.history.slice(0, session.index + 1);
          session.history.push(message.url);
          session.index = session.history.length - 1;
          navigate(session, message.url);
        }
        break;
      case 'control': {
        const step = message.action === 'back' ? -1 : message.action === 'forward' ? 1 : 0;
        const index = session.index + step;
        if (index >= 0 && index < session.history.length) {
          session.index = index;
          navigate(session, session.history[index]);
        }
        break;
      }
      case 'resize':
        session.width = clampSize(message.width, session.width, 64, 3840);
        session.height = clampSize(message.height, session.height, 36, 2160);
        session.cache.clear();
        break;
      default:
        break;
    }
  }

  // -- HTTP ------------------------------------------------------------------------

  async function createSession(req, res) {
    const userId = await userOf(req.headers.authorization);
    if (!userId) return send(res, 401, { error: 'unknown or missing access token' });
    let body;
    try {
      body = JSON.parse((await readBody(req)) || '{}');
    } catch {
      return send(res, 400, { error: 'body must be JSON' });
    }
    const wanted = typeof body?.country === 'string' ? body.country.toLowerCase() : '';
    if (wanted !== '' && !countries.includes(wanted)) return send(res, 400, { error: 'no exit node in that country' });
    await released();
    const id = randomBytes(9).toString('base64url');
    const session = {
      id,
      key: randomBytes(18).toString('base64url'),
      owner: userId,
      country: wanted || countries[0] || 'de',
      url: typeof body.url === 'string' && body.url !== '' ? body.url : 'about:blank',
      width: clampSize(body.width, DEFAULT_VIEWPORT.width, 64, 3840),
      height: clampSize(body.height, DEFAULT_VIEWPORT.height, 36, 2160),
      frame: 0,
      pointer: null,
      history: [],
      index: 0,
      sockets: new Set(),
      cache: new Map(),
      timer: null,
    };
    session.history = [session.url];
    sessions.set(id, session);
    log({ kind: 'create', sessionId: id, userId, country: session.country, requestedCountry: wanted, url: session.url, width: session.width, height: session.height });
    return send(res, 200, { session_id: id, stream_path: `/stream/${id}?key=${session.key}`, country: session.country });
  }

  async function deleteSession(req, res, id) {
    const userId = await userOf(req.headers.authorization);
    if (!userId) return send(res, 401, { error: 'unknown or missing access token' });
    if (control.failDeletes > 0) {
      control.failDeletes -= 1;
      log({ kind: 'delete', sessionId: id, userId, status: 500 });
      return send(res, 500, { error: 'render node busy' });
    }
    const session = sessions.get(id);
    if (!session || session.owner !== userId) {
      log({ kind: 'delete', sessionId: id, userId, status: 404 });
      return send(res, 404, { error: 'no such session' });
    }
    sessions.delete(id);
    stopTicking(session);
    for (const socket of session.sockets) socket.close(1000, 'session ended');
    log({ kind: 'delete', sessionId: id, userId, status: 200 });
    return send(res, 200, { ok: true });
  }

  async function controlRequest(req, res, path) {
    if (!controlToken || req.headers['x-control-token'] !== controlToken) return send(res, 403, { error: 'forbidden' });
    let body = {};
    if (req.method === 'POST') {
      try {
        body = JSON.parse((await readBody(req)) || '{}');
      } catch {
        body = {};
      }
    }
    if (path === '/_control/log') return send(res, 200, { events });
    if (path === '/_control/sessions') {
      return send(res, 200, {
        sessions: [...sessions.values()].map((s) => ({ id: s.id, owner: s.owner, country: s.country, url: s.url, width: s.width, height: s.height, streams: s.sockets.size })),
      });
    }
    if (path === '/_control/hold' && req.method === 'POST') {
      control.hold = body.on === true;
      if (!control.hold) for (const entry of [...control.waiting]) entry.resolve();
      return send(res, 200, { hold: control.hold, waiting: control.waiting.size });
    }
    if (path === '/_control/fail-deletes' && req.method === 'POST') {
      control.failDeletes = Math.max(0, Math.floor(Number(body.count) || 0));
      return send(res, 200, { failDeletes: control.failDeletes });
    }
    return send(res, 404, { error: 'not found' });
  }

  const server = createServer(async (req, res) => {
    const address = new URL(req.url ?? '/', 'http://anon-browser');
    const path = address.pathname;
    try {
      if (req.method === 'OPTIONS') {
        res.writeHead(204, CORS);
        return res.end();
      }
      if (path.startsWith('/_control/')) return await controlRequest(req, res, path);
      if (path === '/api/pool/countries' && req.method === 'GET') return send(res, 200, { countries });
      if (path === '/api/session' && req.method === 'POST') return await createSession(req, res);
      const match = path.match(/^\/api\/session\/([^/]+)$/);
      if (match && req.method === 'DELETE') return await deleteSession(req, res, decodeURIComponent(match[1]));
      return send(res, 404, { error: 'not found' });
    } catch {
      if (!res.headersSent) send(res, 500, { error: 'service error' });
      else res.destroy();
    }
  });

  const wss = new WebSocketServer({ noServer: true, maxPayload: 64 * 1024 });
  server.on('upgrade', (req, socket, head) => {
    const address = new URL(req.url ?? '/', 'http://anon-browser');
    const match = address.pathname.match(/^\/stream\/([^/]+)$/);
    const session = match ? sessions.get(decodeURIComponent(match[1])) : undefined;
    if (!session || !sameSecret(address.searchParams.get('key') ?? '', session.key)) {
      socket.write('HTTP/1.1 404 Not Found\r\nConnection: close\r\n\r\n');
      socket.destroy();
      return;
    }
    wss.handleUpgrade(req, socket, head, (ws) => {
      sockets.add(ws);
      session.sockets.add(ws);
      log({ kind: 'stream-open', sessionId: session.id, userId: session.owner });
      ws.send(JSON.stringify({ type: 'nav', url: session.url, loading: false }));
      startTicking(session);
      ws.on('message', (data) => onInput(session, data));
      ws.on('close', () => {
        sockets.delete(ws);
        session.sockets.delete(ws);
        if (session.sockets.size === 0) stopTicking(session);
      });
      ws.on('error', () => ws.terminate());
    });
  });

  await new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, host, ok);
  });

  return {
    url: `http://${host}:${server.address().port}`,
    events,
    sessions,
    async close() {
      for (const entry of [...control.waiting]) entry.resolve();
      for (const session of sessions.values()) stopTicking(session);
      for (const socket of sockets) socket.terminate();
      wss.close();
      server.closeAllConnections?.();
      await new Promise((ok) => server.close(ok));
    },
  };
}
