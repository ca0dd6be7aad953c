// Stand-in for the maker's app gateway: the HTTP and WebSocket proxies apps
// use to reach other origins, web-page tickets, community web apps, usage
// statistics, and a small backend for apps ("/api/backends/…").
//
// The proxies check the caller's Matrix access token with the homeserver
// (whoami) and reach only the hosts in `allowHosts` (loopback by default), so
// nothing leaves the machine in tests or in the demo.
import { createServer } from 'node:http';
import { randomBytes } from 'node:crypto';
import { WebSocketServer, WebSocket } from 'ws';

const CORS = {
  'access-control-allow-origin': '*',
  'access-control-allow-headers': 'authorization, content-type',
  'access-control-allow-methods': 'GET, POST, PUT, DELETE, OPTIONS',
  'cache-control': 'no-store',
};
export const LOOPBACK_HOSTS = ['127.0.0.1', 'localhost', '[::1]', '::1'];
const MAX_BODY = 4 * 1024 * 1024;
// Hop-by-hop and transport headers are not passed along either way.
const DROPPED_HEADERS = new Set(['host', 'connection', 'content-length', 'transfer-encoding', 'keep-alive', 'upgrade', 'authorization', 'cookie', 'set-cookie', 'content-encoding']);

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
    req.on('end', () => resolve(Buffer.concat(chunks)));
    req.on('error', reject);
  });
}

const webapp = (id, webappId, name, description, created) => ({
  id,
  webapp_id: webappId,
  owner_user_id: '@alice:localhost',
  name,
  description,
  url: `/webapps/${webappId.slice(3)}`,
  icon_url: null,
  status: 'active',
  block_reason: null,
  created_at: created,
  updated_at: created,
});

/** The community web apps; their pages are served by the gateway itself. */
export const DEMO_WEBAPPS = [
  webapp(1, 'wa-scratchpad', 'Scratchpad', 'A one-page scratchpad served by the local gateway.', '2026-12-01T10:00:00Z'),
  webapp(2, 'wa-clock', 'World Clock', 'The time in a few cities, ticking.', '2026-12-02T10:00:00Z'),
  webapp(3, 'wa-palette', 'Palette', 'Pick and copy colours.', '2026-12-03T10:00:00Z'),
  { ...webapp(4, 'wa-review', 'Under Review', 'Waiting for review; not listed.', '2026-12-04T10:00:00Z'), status: 'pending' },
];

const PAGE_STYLE = '<style>body{font-family:sans-serif;margin:24px;background:#f8fafc;color:#0f172a}</style>';
const WEBAPP_PAGES = {
  '/webapps/scratchpad': `<!doctype html><html lang="en"><title>Scratchpad</title>${PAGE_STYLE}<h1>Scratchpad</h1><textarea aria-label="Scratchpad" rows="8" cols="40"></textarea></html>`,
  '/webapps/clock': `<!doctype html><html lang="en"><title>World Clock</title>${PAGE_STYLE}<h1>World Clock</h1><p id="t" aria-live="off"></p><script>setInterval(()=>{document.getElementById('t').textContent=new Date().toISOString()},1000)</script></html>`,
  '/webapps/palette': `<!doctype html><html lang="en"><title>Palette</title>${PAGE_STYLE}<h1>Palette</h1><input type="color" aria-label="Colour" value="#3b82f6"></html>`,
  '/webapps/review': `<!doctype html><html lang="en"><title>Under Review</title><h1>Under Review</h1></html>`,
};

/**
 * Starts the gateway. `homeserverUrl` is asked who a bearer token belongs to;
 * without it every non-empty token is accepted (only for a gateway started
 * by hand). `allowHosts` lists the host names the proxies may reach.
 */
export async function startAppGateway({ port = 0, host = '127.0.0.1', homeserverUrl = null, allowHosts = LOOPBACK_HOSTS, controlToken = null } = {}) {
  const tokens = new Map(); // token → { userId, at }
  const tickets = new Map(); // ticket → { url, appId, userId, expiresAt }
  const stats = [];
  const proxied = [];
  const webPages = [];
  const sockets = new Set();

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

  /** The target as a URL when the proxies may reach it. */
  function allowedTarget(raw, protocols) {
    let target;
    try {
      target = new URL(String(raw));
    } catch {
      return null;
    }
    if (!protocols.includes(target.protocol)) return null;
    return allowHosts.includes(target.hostname) || allowHosts.includes(`[${target.hostname}]`) ? target : null;
  }

  const url = () => `http://${host}:${server.address().port}`;
  const send = (res, status, body, type = 'application/json; charset=utf-8', extra = {}) => {
    res.writeHead(status, { ...CORS, 'content-type': type, ...extra });
    res.end(typeof body === 'string' || Buffer.isBuffer(body) ? body : JSON.stringify(body));
  };

  async function proxyHttp(req, res) {
    const userId = await userOf(req.headers.authorization);
    if (!userId) return send(res, 401, { error: 'unknown or missing access token' });
    let spec;
    try {
      spec = JSON.parse((await readBody(req)).toString('utf8'));
    } catch {
      return send(res, 400, { error: 'body must be JSON' });
    }
    const target = allowedTarget(spec?.url, ['http:', 'https:']);
    if (!target) return send(res, 403, { error: 'target not allowed' });
    const headers = {};
    for (const [name, value] of Object.entries(spec.headers ?? {})) {
      if (!DROPPED_HEADERS.has(name.toLowerCase()) && typeof value === 'string') headers[name] = value;
    }
    const method = String(spec.method ?? 'GET').toUpperCase();
    const timeout = Math.min(Math.max(Number(spec.timeout_ms) || 10_000, 100), 30_000);
    proxied.push({ userId, method, url: target.href });
    try {
      const reply = await fetch(target, {
        method,
        headers,
        body: method === 'GET' || method === 'HEAD' || spec.body == null ? undefined : String(spec.body),
        redirect: 'manual',
        signal: AbortSignal.timeout(timeout),
      });
      const out = {};
      reply.headers.forEach((value, name) => {
        if (!DROPPED_HEADERS.has(name)) out[name] = value;
      });
      res.writeHead(reply.status, { ...CORS, ...out, 'access-control-expose-headers': Object.keys(out).join(', ') });
      res.end(Buffer.from(await reply.arrayBuffer()));
    } catch (error) {
      send(res, 502, { error: `upstream failed: ${error.name === 'TimeoutError' ? 'timeout' : 'unreachable'}` });
    }
  }

  async function ticket(req, res, params) {
    const userId = await userOf(req.headers.authorization);
    if (!userId) return send(res, 401, { error: 'unknown or missing access token' });
    const target = allowedTarget(params.get('url'), ['http:', 'https:']);
    if (!target) return send(res, 403, { error: 'target not allowed' });
    const value = randomBytes(18).toString('base64url');
    const expiresAt = Date.now() + 5 * 60_000;
    tickets.set(value, { url: target.href, appId: params.get('app_id') ?? '', userId, expiresAt });
    return send(res, 200, { ticket: value, expires_at: new Date(expiresAt).toISOString() });
  }

  const communityWebApps = () => DEMO_WEBAPPS.map((w) => ({ ...w, url: w.url.startsWith('/') ? url() + w.url : w.url }));

  /**
   * A community web app's page by its id, fetched here so the user's browser
   * talks only to the gateway. Meant to be framed by the client (another
   * origin), so it carries no frame restriction; it gets no cookies either.
   */
  async function webAppById(res, webappId) {
    const entry = communityWebApps().find((w) => w.webapp_id === webappId && w.status === 'active');
    const target = entry ? allowedTarget(entry.url, ['http:', 'https:']) : null;
    if (!target) return send(res, 404, '<!doctype html><p>This web app is not available.</p>', 'text/html; charset=utf-8');
    webPages.push({ webappId, url: target.href });
    try {
      const reply = await fetch(target, { redirect: 'manual', signal: AbortSignal.timeout(10_000) });
      res.writeHead(reply.status, { ...CORS, 'content-type': reply.headers.get('content-type') ?? 'text/html; charset=utf-8', 'referrer-policy': 'no-referrer' });
      res.end(Buffer.from(await reply.arrayBuffer()));
    } catch {
      send(res, 502, '<!doctype html><p>The page could not be loaded.</p>', 'text/html; charset=utf-8');
    }
  }

  async function webPage(req, res, params) {
    if (params.has('webapp_id')) return webAppById(res, params.get('webapp_id') ?? '');
    const target = allowedTarget(params.get('url'), ['http:', 'https:']);
    if (!target) return send(res, 403, '<!doctype html><p>This address is not allowed.</p>', 'text/html; charset=utf-8');
    const held = params.get('ticket') ? tickets.get(params.get('ticket')) : null;
    if (params.get('ticket') && (!held || held.expiresAt < Date.now() || held.url !== target.href)) {
      return send(res, 403, '<!doctype html><p>The ticket is not valid.</p>', 'text/html; charset=utf-8');
    }
    try {
      const reply = await fetch(target, { redirect: 'manual', signal: AbortSignal.timeout(10_000) });
      res.writeHead(reply.status, { ...CORS, 'content-type': reply.headers.get('content-type') ?? 'text/html; charset=utf-8', 'x-frame-options': 'SAMEORIGIN' });
      res.end(Buffer.from(await reply.arrayBuffer()));
    } catch {
      send(res, 502, '<!doctype html><p>The page could not be loaded.</p>', 'text/html; charset=utf-8');
    }
  }

  const server = createServer(async (req, res) => {
    const address = new URL(req.url ?? '/', 'http://gateway');
    const path = address.pathname;
    try {
      if (req.method === 'OPTIONS') return send(res, 204, '');
      if (path === '/api/proxy/http' && req.method === 'POST') return await proxyHttp(req, res);
      if (path === '/api/webapp/ticket' && req.method === 'GET') return await ticket(req, res, address.searchParams);
      if (path === '/api/webapp' && req.method === 'GET') return await webPage(req, res, address.searchParams);
      if (path === '/api/webapps/community' && req.method === 'GET') {
        const search = (address.searchParams.get('search') ?? '').toLowerCase();
        const status = address.searchParams.get('status');
        const limit = Number(address.searchParams.get('limit')) || Infinity;
        const items = communityWebApps()
          .filter((w) => (!status || w.status === status) && (!search || w.name.toLowerCase().includes(search)))
          .slice(0, limit);
        return send(res, 200, { items });
      }
      if (Object.prototype.hasOwnProperty.call(WEBAPP_PAGES, path)) return send(res, 200, WEBAPP_PAGES[path], 'text/html; charset=utf-8');
      const stat = path.match(/^\/api\/apps\/([^/]+)\/(install|uninstall|launch)$/);
      if (stat && req.method === 'POST') {
        let body = {};
        try {
          body = JSON.parse((await readBody(req)).toString('utf8') || '{}');
        } catch {
          /* counted without a user */
        }
        stats.push({ appId: decodeURIComponent(stat[1]), action: stat[2], userId: typeof body.user_id === 'string' ? body.user_id : null });
        return send(res, 200, { ok: true });
      }
      if (path.startsWith('/api/backends/') || path.startsWith('/api/apps/')) {
        // A backend that tells an app who it is talking to, never the token itself.
        const userId = await userOf(req.headers.authorization);
        const body = req.method === 'GET' || req.method === 'HEAD' ? '' : (await readBody(req)).toString('utf8');
        return send(res, userId ? 200 : 401, { path, method: req.method, userId, body });
      }
      if (path === '/_echo') {
        const body = (await readBody(req)).toString('utf8');
        return send(res, 200, { method: req.method, headers: req.headers, body, query: Object.fromEntries(address.searchParams) });
      }
      if (path === '/_control/stats') {
        if (!controlToken || req.headers['x-control-token'] !== controlToken) return send(res, 403, { error: 'forbidden' });
        return send(res, 200, { stats, proxied, webPages });
      }
      return send(res, 404, { error: 'not found' });
    } catch (error) {
      if (!res.headersSent) send(res, 500, { error: 'gateway error' });
      else res.destroy(error);
    }
  });

  // WebSocket proxy: the token arrives as the subprotocol "veyrasys-bearer.<token>".
  const wss = new WebSocketServer({ noServer: true, handleProtocols: (protocols) => [...protocols].find((p) => p.startsWith('veyrasys-bearer.')) ?? false });
  const echo = new WebSocketServer({ noServer: true });
  echo.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('message', (data, binary) => socket.send(binary ? data : `echo: ${data}`));
    socket.on('close', () => sockets.delete(socket));
  });
  server.on('upgrade', async (req, socket, head) => {
    const address = new URL(req.url ?? '/', 'http://gateway');
    if (address.pathname === '/_echo/ws') {
      echo.handleUpgrade(req, socket, head, (ws) => echo.emit('connection', ws, req));
      return;
    }
    const refuse = (status) => {
      socket.write(`HTTP/1.1 ${status}\r\nConnection: close\r\n\r\n`);
      socket.destroy();
    };
    if (address.pathname !== '/api/proxy/ws') return refuse('404 Not Found');
    const protocol = (req.headers['sec-websocket-protocol'] ?? '').split(',').map((p) => p.trim()).find((p) => p.startsWith('veyrasys-bearer.'));
    const userId = protocol ? await userOf(`Bearer ${protocol.slice('veyrasys-bearer.'.length)}`) : null;
    if (!userId) return refuse('401 Unauthorized');
    const target = allowedTarget(address.searchParams.get('url'), ['ws:', 'wss:']);
    if (!target) return refuse('403 Forbidden');
    wss.handleUpgrade(req, socket, head, (client) => {
      sockets.add(client);
      const upstream = new WebSocket(target);
      sockets.add(upstream);
      const queue = [];
      upstream.on('open', () => {
        for (const [data, binary] of queue.splice(0)) upstream.send(data, { binary });
      });
      upstream.on('message', (data, binary) => client.readyState === WebSocket.OPEN && client.send(data, { binary }));
      client.on('message', (data, binary) => (upstream.readyState === WebSocket.OPEN ? upstream.send(data, { binary }) : queue.push([data, binary])));
      const closeBoth = () => {
        if (client.readyState <= WebSocket.OPEN) client.close();
        if (upstream.readyState <= WebSocket.OPEN) upstream.close();
        sockets.delete(client);
        sockets.delete(upstream);
      };
      upstream.on('close', closeBoth);
      upstream.on('error', closeBoth);
      client.on('close', closeBoth);
      client.on('error', closeBoth);
    });
  });

  await new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, host, ok);
  });

  return {
    url: url(),
    stats,
    proxied,
    webPages,
    async close() {
      for (const socket of sockets) socket.terminate?.();
      wss.close();
      echo.close();
      server.closeAllConnections?.();
      await new Promise((ok) => server.close(ok));
    },
  };
}
