import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  MediaDownloadError,
  downloadMedia,
  mediaFromMxc,
  mxcUrlToHttp,
  parseMxc,
  safeMediaType,
  supportsAuthenticatedMedia,
} from './media';

const client = { baseUrl: 'https://hs.example/', getAccessToken: () => 'secret-token' };

describe('media reference', () => {
  it.each([
    ['mxc://example.org/abc_DEF-123', { serverName: 'example.org', mediaId: 'abc_DEF-123' }],
    ['mxc://example.org:8448/id', { serverName: 'example.org:8448', mediaId: 'id' }],
    ['mxc://127.0.0.1/id', { serverName: '127.0.0.1', mediaId: 'id' }],
    ['mxc://[::1]:80/id', { serverName: '[::1]:80', mediaId: 'id' }],
    ['mxc://example.org/id/extra', null],
    ['mxc://example.org/', null],
    ['mxc://exa mple.org/id', null],
    ['mxc://example.org/id?x=1', null],
    ['mxc://example.org/../../_matrix', null],
    ['https://example.org/id', null],
    ['', null],
    [undefined, null],
  ])('parseMxc(%j)', (value, expected) => {
    expect(parseMxc(value)).toEqual(expected);
  });

  it('gives authenticated addresses on the homeserver only, and none for anything that is not a valid MXC URI', () => {
    expect(mxcUrlToHttp(client, 'mxc://remote.example/abc')).toBe('https://hs.example/_matrix/client/v1/media/download/remote.example/abc?allow_redirect=true');
    expect(mxcUrlToHttp(client, 'mxc://remote.example/abc', { width: 32.7, height: 32.2, method: 'crop' })).toBe(
      'https://hs.example/_matrix/client/v1/media/thumbnail/remote.example/abc?width=32&height=32&method=crop&allow_redirect=true',
    );
    for (const bad of ['https://evil.example/pic.png', '//evil.example/pic.png', 'mxc://evil.example/a/b', 'mxc://evil.example']) {
      expect(mxcUrlToHttp(client, bad)).toBeUndefined();
    }
  });

  it('scales thumbnails by the pixel ratio and cuts them to whole pixels', () => {
    vi.stubGlobal('window', { devicePixelRatio: 1.5 });
    try {
      const media = mediaFromMxc(client, 'mxc://hs.example/pic')!;
      expect(media.getSquareThumbnailHttp(33)).toContain('width=49&height=49&method=crop');
      expect(media.getThumbnailOfSourceHttp(100, 50, 'scale')).toContain('width=150&height=75&method=scale');
      expect(media.srcHttp).toContain('/download/hs.example/pic');
    } finally {
      vi.unstubAllGlobals();
    }
    expect(mediaFromMxc(client, '')).toBeUndefined();
  });

  it.each([
    ['image/png', 'image/png'],
    ['IMAGE/JPEG', 'image/jpeg'],
    ['audio/webm;codecs=opus', 'audio/webm'],
    ['text/html', 'application/octet-stream'],
    ['image/svg+xml', 'application/octet-stream'],
    ['application/javascript', 'application/octet-stream'],
    ['application/pdf', 'application/octet-stream'],
    ['', 'application/octet-stream'],
    [undefined, 'application/octet-stream'],
  ])('safeMediaType(%j) is %s', (type, expected) => {
    expect(safeMediaType(type)).toBe(expected);
  });

  it.each([
    [{ versions: ['v1.11'], unstableFeatures: {} }, true],
    [{ versions: ['v1.10'], unstableFeatures: { 'org.matrix.msc3916.stable': true } }, true],
    [{ versions: ['v1.10'], unstableFeatures: { 'org.matrix.msc3916.stable': false } }, false],
    [{ versions: [], unstableFeatures: {} }, false],
  ])('authenticated media support of %j', (versions, expected) => {
    expect(supportsAuthenticatedMedia(versions)).toBe(expected);
  });
});

/** A response whose body hands out `chunks`, each after `gapMs`. */
function trickle(chunks: Uint8Array[], gapMs: number, headers: Record<string, string> = {}): Response {
  let i = 0;
  const body = new ReadableStream<Uint8Array>({
    async pull(controller) {
      await new Promise((r) => setTimeout(r, gapMs));
      if (i < chunks.length) controller.enqueue(chunks[i++]);
      else controller.close();
    },
  });
  return new Response(body, { status: 200, headers });
}

describe('downloadMedia', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());
  const url = 'https://hs.example/_matrix/client/v1/media/download/hs.example/abc?allow_redirect=true';

  it('sends the access token and reads a long download that keeps moving, however long it takes', async () => {
    const seen: RequestInit[] = [];
    const fetchFn = (async (_u: RequestInfo | URL, init?: RequestInit) => {
      seen.push(init ?? {});
      // 20 chunks 20 s apart: 400 s in all, never 30 s without data.
      return trickle(Array.from({ length: 20 }, (_, i) => new Uint8Array([i])), 20_000, { 'Content-Type': 'video/mp4' });
    }) as typeof fetch;
    const progress: number[] = [];
    const done = downloadMedia(client, url, { fetchFn, onProgress: (loaded) => progress.push(loaded) });
    await vi.advanceTimersByTimeAsync(500_000);
    const result = await done;
    expect([...result.bytes]).toEqual(Array.from({ length: 20 }, (_, i) => i));
    expect(result.type).toBe('video/mp4');
    expect(progress.at(-1)).toBe(20);
    expect((seen[0].headers as Record<string, string>).Authorization).toBe('Bearer secret-token');
  });

  it('fails when no byte arrives for the inactivity time, while waiting for the answer or the body', async () => {
    const stalledBody = (async () => trickle([new Uint8Array([1]), new Uint8Array([2])], 31_000)) as unknown as typeof fetch;
    const neverAnswers = ((_u: RequestInfo | URL, init?: RequestInit) =>
      new Promise((_, reject) => init?.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError'))))) as typeof fetch;
    for (const fetchFn of [stalledBody, neverAnswers]) {
      const done = downloadMedia(client, url, { fetchFn, inactivityMs: 30_000 });
      const outcome = expect(done).rejects.toThrow('No data for 30000 ms');
      await vi.advanceTimersByTimeAsync(100_000);
      await outcome;
    }
  });

  it('never asks another host, another path, or answers an error status with data', async () => {
    const fetchFn = vi.fn(async () => new Response('{"errcode":"M_NOT_FOUND"}', { status: 404 })) as unknown as typeof fetch;
    for (const other of ['https://evil.example/_matrix/client/v1/media/download/x/y', 'https://hs.example.org/_matrix/client/v1/media/download/x/y', 'https://hs.example/_matrix/media/v3/download/x/y']) {
      await expect(downloadMedia(client, other, { fetchFn })).rejects.toBeInstanceOf(MediaDownloadError);
    }
    expect(fetchFn).not.toHaveBeenCalled();
    await expect(downloadMedia(client, url, { fetchFn })).rejects.toMatchObject({ httpStatus: 404 });
  });
});
