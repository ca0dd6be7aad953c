/** @vitest-environment jsdom */
import { act, cleanup, render } from '@testing-library/react';
import type { MatrixClient } from 'matrix-js-sdk';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { IDLE_MEDIA_LIMIT, authenticatedMediaStats, clearAuthenticatedMediaCache, mxcUrlToHttp, useAuthenticatedMediaState } from './media';

const client = { baseUrl: 'https://hs.example', getAccessToken: () => 'token' } as unknown as MatrixClient;

let live = new Set<string>();
let made = 0;
let requests: string[] = [];
let types: string[] = [];

beforeEach(() => {
  live = new Set();
  made = 0;
  requests = [];
  types = [];
  URL.createObjectURL = vi.fn((blob: Blob) => {
    types.push(blob.type);
    const url = `blob:test/${++made}`;
    live.add(url);
    return url;
  });
  URL.revokeObjectURL = vi.fn((url: string) => void live.delete(url));
  vi.stubGlobal('fetch', async (input: RequestInfo | URL) => {
    const url = String(input);
    requests.push(url);
    if (url.includes('/broken')) return new Response('', { status: 500 });
    return new Response(new Uint8Array([1, 2, 3]), { status: 200, headers: { 'Content-Type': 'text/html' } });
  });
});

afterEach(() => {
  cleanup();
  clearAuthenticatedMediaCache();
  vi.unstubAllGlobals();
});

function Picture({ id }: { id: string }) {
  const { src, failed } = useAuthenticatedMediaState(client, mxcUrlToHttp(client, `mxc://hs.example/${id}`));
  return <span data-src={src ?? ''} data-failed={failed} />;
}

function Pictures({ ids }: { ids: string[] }) {
  return (
    <>
      {ids.map((id, i) => (
        <Picture key={`${i}:${id}`} id={id} />
      ))}
    </>
  );
}

const flush = () => act(async () => new Promise((r) => setTimeout(r, 0)));

describe('shared blob URLs of authenticated media', () => {
  it('keeps live blob URLs near what is drawn while a long list scrolls by, and shares one per address', async () => {
    const { rerender, container } = render(<Pictures ids={['a', 'a2', 'a']} />);
    await flush();
    expect(requests.filter((u) => u.endsWith('/download/hs.example/a?allow_redirect=true'))).toHaveLength(1);

    const window = 10;
    let peak = 0;
    for (let start = 0; start < 200; start += 5) {
      rerender(<Pictures ids={Array.from({ length: window }, (_, i) => `img${start + i}`)} />);
      await flush();
      peak = Math.max(peak, live.size);
    }
    expect(made).toBeGreaterThan(200);
    expect(peak).toBeLessThanOrEqual(window + IDLE_MEDIA_LIMIT + 3);
    expect(authenticatedMediaStats().live).toBe(live.size);
    // Whatever type the server names, a blob is never made as a document.
    expect(container.querySelector('span')?.getAttribute('data-src')).toMatch(/^blob:/);
    expect(new Set(types)).toEqual(new Set(['application/octet-stream']));
  });

  it('reports a failed load, and tries again on a later draw', async () => {
    const { container, unmount } = render(<Picture id="broken" />);
    await flush();
    expect(container.querySelector('span')?.getAttribute('data-failed')).toBe('true');
    unmount();
    render(<Picture id="broken" />);
    await flush();
    expect(requests.filter((u) => u.includes('/broken'))).toHaveLength(2);
  });
});
