// The service worker of the browser build against Synapse: an image element
// (which cannot send a token) loads the room's authenticated media through
// the worker; a request to another origin that merely contains the media
// path gets no token; a token rotated while a request is on its way gets one
// retry with the new token.
import { createServer, request as forward, type IncomingHttpHeaders, type Server } from 'node:http';
import type { Page } from '@playwright/test';
import { loginViaApi, openMessenger, storeSession } from './fixtures/session';
import { createRoom, sendEvent } from './fixtures/rooms';
import type { TestUser } from './fixtures/stack';
import { expect, test } from './fixtures/test';

// A 2×2 PNG: big enough for a thumbnail, small enough to inline.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP8z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==',
  'base64',
);

async function upload(hsUrl: string, user: TestUser): Promise<string> {
  const res = await fetch(`${hsUrl}/_matrix/media/v3/upload?filename=dot.png`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${user.accessToken}`, 'content-type': 'image/png' },
    body: PNG,
  });
  const body = (await res.json()) as { content_uri?: string };
  if (!body.content_uri) throw new Error(`upload failed: ${res.status} ${JSON.stringify(body)}`);
  return body.content_uri;
}

/** An image in a room: uploaded and sent as m.image; answers its mxc URI. */
async function roomImage(hsUrl: string, user: TestUser): Promise<string> {
  const mxc = await upload(hsUrl, user);
  const roomId = await createRoom(hsUrl, user, { name: 'Pictures' });
  await sendEvent(hsUrl, user, roomId, 'm.room.message', { msgtype: 'm.image', body: 'dot.png', url: mxc, info: { mimetype: 'image/png', w: 2, h: 2 } });
  return mxc;
}

async function waitForWorker(page: Page): Promise<void> {
  await page.waitForFunction(() => Boolean(navigator.serviceWorker?.controller));
}

/** Draws `src` in a plain image element; resolves with its width, or -1 when it failed. */
function imageWidth(page: Page, src: string): Promise<number> {
  return page.evaluate(
    (url) =>
      new Promise<number>((resolve) => {
        const img = new Image();
        img.onload = () => resolve(img.naturalWidth);
        img.onerror = () => resolve(-1);
        img.src = url;
        document.body.append(img);
      }),
    src,
  );
}

const thumbnailOf = (page: Page, mxc: string) =>
  page.evaluate((uri) => window.__veyraClient!.mxcUrlToHttp(uri, 32, 32, 'crop', false, true, true)!, mxc);

function listen(server: Server): Promise<string> {
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(`http://127.0.0.1:${(server.address() as { port: number }).port}`)));
}

test('an image element loads room media through the worker with the token; another origin with the media path gets none', async ({ page, browser, webUrl, makeUser, hs }) => {
  const alice = await makeUser('alice');
  const mxc = await roomImage(hs.url, alice);

  const seen: IncomingHttpHeaders[] = [];
  const elsewhere = createServer((req, res) => {
    seen.push(req.headers);
    res.writeHead(200, { 'content-type': 'image/png', 'access-control-allow-origin': '*' }).end(PNG);
  });
  const elsewhereUrl = await listen(elsewhere);
  try {
    const session = await loginViaApi(hs.url, alice);
    await storeSession(page, session);
    await openMessenger(page);
    await waitForWorker(page);

    const thumbnail = await thumbnailOf(page, mxc);
    expect(new URL(thumbnail).origin).toBe(new URL(hs.url).origin);
    expect(await imageWidth(page, thumbnail)).toBeGreaterThan(0);

    const lookalike = `${elsewhereUrl}/_matrix/client/v1/media/thumbnail/localhost/${mxc.split('/').pop()}?width=32&height=32`;
    expect(await imageWidth(page, lookalike)).toBeGreaterThan(0);
    expect(seen).toHaveLength(1);
    expect(seen[0].authorization).toBeUndefined();

    // The same element without the worker: the homeserver refuses it.
    const plain = await browser.newContext({ baseURL: webUrl, serviceWorkers: 'block' });
    const plainPage = await plain.newPage();
    await storeSession(plainPage, session);
    await openMessenger(plainPage);
    expect(await imageWidth(plainPage, thumbnail)).toBe(-1);
    await plain.close();
  } finally {
    elsewhere.closeAllConnections();
    elsewhere.close();
  }
});

test('a token rotated during a media request is retried once with the new token', async ({ page, makeUser, hs }) => {
  const alice = await makeUser('alice');
  const mxc = await roomImage(hs.url, alice);
  const first = await loginViaApi(hs.url, alice);
  const second = await loginViaApi(hs.url, alice, { deviceName: 'Veyra e2e second' });

  // A proxy in front of the homeserver that answers the image's request with
  // the old token as a homeserver does once a token was rotated, after the
  // page has stored the new one; it records the image's requests.
  const media: { token: string; status: number }[] = [];
  const mediaId = mxc.split('/').pop();
  const upstream = new URL(hs.url);
  const proxy = createServer((req, res) => {
    const token = (req.headers.authorization ?? '').replace(/^Bearer /, '');
    const isImage = req.method === 'GET' && (req.url ?? '').startsWith(`/_matrix/client/v1/media/thumbnail/localhost/${mediaId}?`);
    if (isImage && token === first.accessToken) {
      void page
        .evaluate((t) => window.__veyraTest!.secureStorage.setSecureItem('veyra_access_token', t), second.accessToken)
        .then(() => {
          media.push({ token: 'first', status: 401 });
          res
            .writeHead(401, { 'content-type': 'application/json', 'access-control-allow-origin': '*' })
            .end(JSON.stringify({ errcode: 'M_UNKNOWN_TOKEN', error: 'Access token has expired', soft_logout: true }));
        });
      return;
    }
    const out = forward({ hostname: upstream.hostname, port: upstream.port, method: req.method, path: req.url, headers: { ...req.headers, host: upstream.host } }, (answer) => {
      if (isImage) media.push({ token: token === second.accessToken ? 'second' : token ? 'other' : 'none', status: answer.statusCode ?? 0 });
      res.writeHead(answer.statusCode ?? 502, answer.headers);
      answer.pipe(res);
    });
    out.on('error', () => res.writeHead(502).end());
    req.pipe(out);
  });
  const proxyUrl = await listen(proxy);
  try {
    await storeSession(page, { ...first, baseUrl: proxyUrl });
    await openMessenger(page);
    await waitForWorker(page);
    const thumbnail = await thumbnailOf(page, mxc);
    expect(new URL(thumbnail).origin).toBe(proxyUrl);
    expect(await imageWidth(page, thumbnail)).toBeGreaterThan(0);
    expect(media).toEqual([
      { token: 'first', status: 401 },
      { token: 'second', status: 200 },
    ]);
  } finally {
    proxy.closeAllConnections();
    proxy.close();
  }
});
