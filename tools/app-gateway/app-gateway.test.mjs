import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createServer } from 'node:http';
import { WebSocket } from 'ws';
import { startAppGateway } from './app-gateway.mjs';

let gateway;
let homeserver;
const TOKEN = 'good-token';

beforeAll(async () => {
  // A homeserver that knows one token.
  homeserver = createServer((req, res) => {
    const ok = req.url === '/_matrix/client/v3/account/whoami' && req.headers.authorization === `Bearer ${TOKEN}`;
    res.writeHead(ok ? 200 : 401, { 'content-type': 'application/json' }).end(JSON.stringify(ok ? { user_id: '@u:x' } : { errcode: 'M_UNKNOWN_TOKEN' }));
  });
  await new Promise((ok) => homeserver.listen(0, '127.0.0.1', ok));
  gateway = await startAppGateway({ homeserverUrl: `http://127.0.0.1:${homeserver.address().port}`, controlToken: 'c' });
});
afterAll(async () => {
  await gateway.close();
  await new Promise((ok) => homeserver.close(ok));
});

const proxy = (target, token = TOKEN) =>
  fetch(`${gateway.url}/api/proxy/http`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', ...(token ? { authorization: `Bearer ${token}` } : {}) },
    body: JSON.stringify({ url: target, method: 'POST', headers: { 'x-test': '1', authorization: 'Bearer leaked' }, body: 'hi', timeout_ms: 1000 }),
  });

describe('app gateway stand-in', () => {
  it.each([
    [null, 401],
    ['wrong', 401],
  ])('refuses the proxy with token %s', async (token, status) => {
    expect((await proxy(`${gateway.url}/_echo`, token)).status).toBe(status);
  });

  it.each([['https://example.org/'], ['http://10.0.0.1/'], ['file:///etc/passwd'], ['not a url']])('reaches loopback only, not %s', async (target) => {
    expect((await proxy(target)).status).toBe(403);
  });

  it('forwards to a loopback target without passing on the caller’s credentials', async () => {
    const reply = await proxy(`${gateway.url}/_echo?q=1`);
    const echo = await reply.json();
    expect(echo).toMatchObject({ method: 'POST', body: 'hi', query: { q: '1' } });
    expect(echo.headers['x-test']).toBe('1');
    expect(echo.headers.authorization).toBeUndefined();
  });

  it('opens WebSockets through the proxy only with the bearer subprotocol', async () => {
    const target = encodeURIComponent(`${gateway.url.replace('http', 'ws')}/_echo/ws`);
    const refused = new WebSocket(`${gateway.url.replace('http', 'ws')}/api/proxy/ws?url=${target}`);
    await new Promise((resolve) => refused.on('error', resolve));
    const socket = new WebSocket(`${gateway.url.replace('http', 'ws')}/api/proxy/ws?url=${target}`, [`veyrasys-bearer.${TOKEN}`]);
    const message = await new Promise((resolve, reject) => {
      socket.on('open', () => socket.send('ping'));
      socket.on('message', (data) => resolve(String(data)));
      socket.on('error', reject);
    });
    expect(message).toBe('echo: ping');
    socket.close();
  });

  it('hands out web-page tickets to signed-in users and counts app statistics', async () => {
    const target = encodeURIComponent(`${gateway.url}/webapps/scratchpad`);
    expect((await fetch(`${gateway.url}/api/webapp/ticket?url=${target}&app_id=a.b`)).status).toBe(401);
    const { ticket } = await (await fetch(`${gateway.url}/api/webapp/ticket?url=${target}&app_id=a.b`, { headers: { authorization: `Bearer ${TOKEN}` } })).json();
    expect((await fetch(`${gateway.url}/api/webapp?url=${target}&app_id=a.b&ticket=${ticket}`)).status).toBe(200);
    expect((await fetch(`${gateway.url}/api/webapp?url=${target}&app_id=a.b&ticket=forged`)).status).toBe(403);
    await fetch(`${gateway.url}/api/apps/a.b/install`, { method: 'POST', body: JSON.stringify({ user_id: '@u:x' }) });
    expect(gateway.stats.at(-1)).toEqual({ appId: 'a.b', action: 'install', userId: '@u:x' });
  });

  it('lists the active community web apps and serves a listed one by its id, framable by the client', async () => {
    const { items } = await (await fetch(`${gateway.url}/api/webapps/community?status=active`)).json();
    expect(items.map((w) => w.webapp_id)).toEqual(['wa-scratchpad', 'wa-clock', 'wa-palette']);
    expect(items[0].url).toBe(`${gateway.url}/webapps/scratchpad`);
    const page = await fetch(`${gateway.url}/api/webapp?webapp_id=wa-clock`);
    expect(page.status).toBe(200);
    expect(page.headers.get('x-frame-options')).toBeNull();
    expect(await page.text()).toContain('World Clock');
    for (const id of ['wa-review', 'nope']) expect((await fetch(`${gateway.url}/api/webapp?webapp_id=${id}`)).status).toBe(404);
    expect(gateway.webPages.at(-1)).toEqual({ webappId: 'wa-clock', url: `${gateway.url}/webapps/clock` });
  });
});
