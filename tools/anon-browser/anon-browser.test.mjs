import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createServer } from 'node:http';
import { WebSocket } from 'ws';
import jpeg from 'jpeg-js';
import { startAnonBrowser } from './anon-browser.mjs';
import { pageColour, renderFrame } from './frames.mjs';

let service;
let homeserver;
const TOKENS = { 'token-a': '@a:x', 'token-b': '@b:x' };

beforeAll(async () => {
  homeserver = createServer((req, res) => {
    const token = (req.headers.authorization ?? '').replace(/^Bearer /, '');
    const userId = req.url === '/_matrix/client/v3/account/whoami' ? TOKENS[token] : undefined;
    res.writeHead(userId ? 200 : 401, { 'content-type': 'application/json' }).end(JSON.stringify(userId ? { user_id: userId } : { errcode: 'M_UNKNOWN_TOKEN' }));
  });
  await new Promise((ok) => homeserver.listen(0, '127.0.0.1', ok));
  service = await startAnonBrowser({ homeserverUrl: `http://127.0.0.1:${homeserver.address().port}`, controlToken: 'c', fps: 20, frameScale: 0.1 });
});
afterAll(async () => {
  await service.close();
  await new Promise((ok) => homeserver.close(ok));
});

const create = (body, token = 'token-a') =>
  fetch(`${service.url}/api/session`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', ...(token ? { authorization: `Bearer ${token}` } : {}) },
    body: JSON.stringify(body),
  });
const remove = (id, token = 'token-a') => fetch(`${service.url}/api/session/${encodeURIComponent(id)}`, { method: 'DELETE', headers: { authorization: `Bearer ${token}` } });
const controlPost = (path, body) => fetch(`${service.url}/_control/${path}`, { method: 'POST', headers: { 'x-control-token': 'c' }, body: JSON.stringify(body) });

/** Opens the stream and collects its messages. */
async function stream(path) {
  const socket = new WebSocket(service.url.replace(/^http/, 'ws') + path);
  const messages = [];
  socket.on('message', (data) => messages.push(JSON.parse(String(data))));
  await new Promise((ok, fail) => {
    socket.once('open', ok);
    socket.once('error', fail);
  });
  const waitFor = async (test) => {
    for (let i = 0; i < 200; i++) {
      const found = messages.find(test);
      if (found) return found;
      await new Promise((r) => setTimeout(r, 25));
    }
    throw new Error('message never came');
  };
  return { socket, messages, waitFor };
}

describe('anonymous-browser stand-in', () => {
  it.each([
    [null, 401],
    ['wrong', 401],
  ])('refuses to create a session with token %s', async (token, status) => {
    expect((await create({ country: '', url: '', width: 0, height: 0 }, token)).status).toBe(status);
  });

  it('lists its countries without a token and refuses a country it has none in', async () => {
    expect(await (await fetch(`${service.url}/api/pool/countries`)).json()).toEqual({ countries: ['de', 'nl', 'us'] });
    expect((await create({ country: 'zz', url: '', width: 0, height: 0 })).status).toBe(400);
  });

  it('streams JPEG frames and the address, logs input, navigates, and ends the stream when the session is deleted', async () => {
    const reply = await (await create({ country: 'NL', url: 'https://start.example/', width: 0, height: 0 })).json();
    expect(reply).toMatchObject({ country: 'nl', stream_path: expect.stringMatching(/^\/stream\//) });
    const { socket, messages, waitFor } = await stream(reply.stream_path);
    expect(await waitFor((m) => m.type === 'nav')).toEqual({ type: 'nav', url: 'https://start.example/', loading: false });
    const frame = await waitFor((m) => m.type === 'frame');
    const image = jpeg.decode(Buffer.from(frame.data, 'base64'));
    // The default viewport, scaled by the stream's frame scale.
    expect([image.width, image.height]).toEqual([128, 72]);

    socket.send('not json');
    socket.send(JSON.stringify({ type: 'mouse', action: 'down', x: 640, y: 360, button: 'left' }));
    socket.send(JSON.stringify({ type: 'navigate', url: 'https://example.org' }));
    await waitFor((m) => m.type === 'nav' && m.url === 'https://example.org' && m.loading === false);
    const mine = service.events.filter((e) => e.sessionId === reply.session_id);
    expect(mine.filter((e) => e.kind === 'input').map((e) => e.message.type)).toEqual(['mouse', 'navigate']);
    expect(mine.some((e) => e.kind === 'garbage')).toBe(true);

    // Another user cannot end it; its owner can, once.
    expect((await remove(reply.session_id, 'token-b')).status).toBe(404);
    const closed = new Promise((ok) => socket.once('close', ok));
    expect((await remove(reply.session_id)).status).toBe(200);
    await closed;
    expect((await remove(reply.session_id)).status).toBe(404);
    expect(messages.length).toBeGreaterThan(2);
  });

  it('refuses a stream without the session key', async () => {
    const { session_id: id } = await (await create({ country: '', url: '', width: 0, height: 0 })).json();
    await expect(stream(`/stream/${id}?key=guess`)).rejects.toThrow();
    await remove(id);
  });

  it('holds session creation while told to, and fails the next deletes on request', async () => {
    await controlPost('hold', { on: true });
    let settled = false;
    const pending = create({ country: '', url: '', width: 0, height: 0 }).then((r) => {
      settled = true;
      return r.json();
    });
    await new Promise((r) => setTimeout(r, 100));
    expect(settled).toBe(false);
    await controlPost('hold', { on: false });
    const { session_id: id } = await pending;
    await controlPost('fail-deletes', { count: 1 });
    expect((await remove(id)).status).toBe(500);
    expect((await remove(id)).status).toBe(200);
  });
});

describe('generated frames', () => {
  it('colour pages by address and draw the address in dark ink', () => {
    expect(pageColour('https://a.example/')).not.toEqual(pageColour('https://b.example/'));
    const { data, width, height } = jpeg.decode(Buffer.from(renderFrame({ width: 320, height: 180, url: 'HTTPS://A', frame: 1 })));
    expect([width, height]).toEqual([320, 180]);
    let dark = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] < 150) dark += 1;
    expect(dark).toBeGreaterThan(50);
  });
});
