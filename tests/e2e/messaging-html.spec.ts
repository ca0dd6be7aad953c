// A hostile formatted message sent by bob through the API is drawn on alice's
// page with its allowed formatting and runs nothing: no dialog, no
// navigation, no request to any host but the local ones.
import { createRoom, openRoom, sendHtml } from './fixtures/rooms';
import { signIn } from './fixtures/session';
import { expect, test } from './fixtures/test';

const NESTED = 60;

const HOSTILE =
  '<b>bold survives</b> and <i>italic</i>' +
  '<script>alert("script")</script>' +
  '<img src="x" onerror="alert(\'onerror\')">' +
  '<img src="https://evil.example/track.png" alt="tracker image">' +
  '<a href="javascript:alert(\'href\')">script link</a>' +
  '<span style="background:url(https://evil.example/bg.png)" data-mx-color="#ff0000">styled span</span>' +
  '<font style="background-image:url(https://evil.example/font.png)">font text</font>' +
  '<div>'.repeat(NESTED) + 'deep text' + '</div>'.repeat(NESTED) +
  '<iframe src="https://evil.example/frame" srcdoc="<script>alert(1)</script>"></iframe>' +
  '<a href="/webapp/x?url=javascript:alert(\'relative\')">relative link</a>' +
  '<a href="#/settings">fragment link</a>' +
  '<svg><image href="https://evil.example/svg.png" onload="alert(\'svg\')"></image></svg>' +
  '<form action="https://evil.example/post"><input name="q" value="form field"><button>submit</button></form>' +
  '<object data="https://evil.example/x.swf">object fallback</object>' +
  '<a href="https://example.org/ok">safe link</a>';

test('hostile HTML renders its allowed formatting and runs nothing', async ({ page, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const roomId = await createRoom(hs.url, alice, { name: 'Hostile', join: [bob] });

  const dialogs: string[] = [];
  const foreign: string[] = [];
  page.on('dialog', (dialog) => {
    dialogs.push(dialog.message());
    void dialog.dismiss();
  });
  page.on('request', (request) => {
    const url = new URL(request.url());
    if ((url.protocol === 'http:' || url.protocol === 'https:' || url.protocol.startsWith('ws')) && url.hostname !== '127.0.0.1' && url.hostname !== 'localhost') {
      foreign.push(request.url());
    }
  });

  await signIn(page, hs.url, alice);
  await openRoom(page, roomId);
  await sendHtml(hs.url, bob, roomId, 'hostile message', HOSTILE);

  const bubble = page.getByTestId('message-bubble').filter({ hasText: 'bold survives' });
  await expect(bubble).toBeVisible({ timeout: 30_000 });
  const navigations: string[] = [];
  page.on('framenavigated', (frame) => frame === page.mainFrame() && navigations.push(frame.url()));
  const urlBefore = page.url();

  // The allowed formatting is drawn.
  await expect(bubble.locator('b')).toHaveText('bold survives');
  await expect(bubble.locator('i')).toHaveText('italic');
  await expect(bubble.getByText('deep text')).toBeVisible();
  await expect(bubble.locator('span', { hasText: 'styled span' })).toHaveAttribute('style', /color: (rgb\(255, 0, 0\)|#ff0000)/);
  await expect(bubble.getByRole('link', { name: 'safe link' })).toHaveAttribute('href', 'https://example.org/ok');
  await expect(bubble.getByRole('link', { name: 'tracker image' })).toHaveAttribute('href', 'https://evil.example/track.png');

  // Nothing active survives.
  const html = await bubble.innerHTML();
  expect(html).not.toMatch(/<script|<iframe|<svg|<form|<input|<object|onerror|onload|javascript:|url\(/i);
  expect(await bubble.locator('[style*="url"]').count()).toBe(0);
  expect(await bubble.locator('img').count()).toBe(0);
  // Relative and fragment links are text, not links.
  await expect(bubble.getByRole('link', { name: 'relative link' })).toHaveCount(0);
  await expect(bubble.getByRole('link', { name: 'fragment link' })).toHaveCount(0);
  await expect(bubble.getByRole('link', { name: 'script link' })).toHaveCount(0);

  // Clicking the would-be links does nothing.
  await bubble.getByText('relative link').click();
  await bubble.getByText('script link').click();
  await bubble.getByText('fragment link').click();
  await page.waitForTimeout(1_000);

  expect(dialogs).toEqual([]);
  expect(navigations).toEqual([]);
  expect(page.url()).toBe(urlBefore);
  expect(foreign).toEqual([]);
});

// A 2×2 PNG.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP8z8DAwMDAxMDAwMAAAAoFAQGd0n3nAAAAAElFTkSuQmCC',
  'base64',
);

test('an image inside HTML is fetched from authenticated media with the access token', async ({ page, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const roomId = await createRoom(hs.url, alice, { name: 'Pictures', join: [bob] });
  const upload = await fetch(`${hs.url}/_matrix/media/v3/upload?filename=dot.png`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${bob.accessToken}`, 'content-type': 'image/png' },
    body: PNG,
  });
  const { content_uri: mxc } = (await upload.json()) as { content_uri: string };
  expect(mxc).toMatch(/^mxc:\/\//);

  const media: Array<{ url: string; auth: boolean }> = [];
  page.on('request', (request) => {
    if (request.url().includes('/media/')) media.push({ url: request.url(), auth: Boolean(request.headers().authorization) });
  });
  await signIn(page, hs.url, alice);
  await openRoom(page, roomId);
  await sendHtml(hs.url, bob, roomId, 'a picture', `<p>look:</p><img src="${mxc}" alt="a dot" width="40" height="40">`);

  const image = page.getByTestId('message-bubble').getByRole('img', { name: 'a dot' });
  await expect(image).toBeVisible({ timeout: 30_000 });
  await expect(image).toHaveAttribute('src', /^blob:/);
  expect(await image.evaluate((img: HTMLImageElement) => img.naturalWidth)).toBe(2);
  const mediaId = mxc.split('/').pop()!;
  const downloads = media.filter((m) => m.url.includes(mediaId));
  expect(downloads.length).toBeGreaterThan(0);
  for (const d of downloads) {
    expect(d.url).toContain('/_matrix/client/v1/media/download/');
    expect(d.auth).toBe(true);
  }
});
