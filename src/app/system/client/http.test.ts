import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const getSecureItem = vi.fn<(key: string) => Promise<string | null>>();
vi.mock('../session/secureStorage', () => ({ getSecureItem: (key: string) => getSecureItem(key) }));

const { getBytes, getJson, HttpError, HTTP_TIMEOUT_MS, requestJson } = await import('./http');

const fetchMock = vi.fn<typeof fetch>();

beforeEach(() => {
  fetchMock.mockReset();
  getSecureItem.mockReset();
  vi.stubGlobal('fetch', fetchMock);
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const headersOf = (call = 0) => (fetchMock.mock.calls[call][1]?.headers ?? {}) as Record<string, string>;

describe('shared HTTP client', () => {
  it('returns JSON, or the text when the body is not JSON', async () => {
    fetchMock.mockResolvedValueOnce(new Response('{"a":1}', { status: 200 }));
    fetchMock.mockResolvedValueOnce(new Response('<html>', { status: 200 }));
    expect((await getJson('/config.json')).data).toEqual({ a: 1 });
    expect((await getJson('/config.json')).data).toBe('<html>');
  });

  it('adds the stored access token only when asked, and only when there is one', async () => {
    fetchMock.mockImplementation(async () => new Response('{}'));
    getSecureItem.mockResolvedValueOnce('syt_abc').mockResolvedValueOnce(null);
    await getJson('/a', { withAccessToken: true });
    await getJson('/b', { withAccessToken: true });
    await getJson('/c');
    expect(headersOf(0).Authorization).toBe('Bearer syt_abc');
    expect(headersOf(1).Authorization).toBeUndefined();
    expect(headersOf(2).Authorization).toBeUndefined();
    expect(getSecureItem).toHaveBeenCalledTimes(2);
    expect(getSecureItem).toHaveBeenCalledWith('veyra_access_token');
  });

  it('fails on a status outside 200–299 with the Matrix error fields, unless every status is accepted', async () => {
    fetchMock.mockImplementation(async () => new Response('{"errcode":"M_FORBIDDEN","error":"No"}', { status: 403 }));
    const error = await getJson('/x').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(HttpError);
    expect(error).toMatchObject({ kind: 'status', httpStatus: 403, errcode: 'M_FORBIDDEN', message: 'No' });
    const accepted = await getJson('/x', { acceptAnyStatus: true });
    expect(accepted.status).toBe(403);
    expect(fetchMock).toHaveBeenCalledTimes(2); // no retries
  });

  it('reports network failures as a ConnectionError', async () => {
    fetchMock.mockRejectedValue(new TypeError('Failed to fetch'));
    await expect(getJson('/x')).rejects.toMatchObject({ kind: 'network', name: 'ConnectionError' });
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });

  it('times out after 15 seconds', async () => {
    vi.useFakeTimers();
    fetchMock.mockImplementation(
      (_url, init) =>
        new Promise((_resolve, reject) => {
          init?.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
        }),
    );
    const pending = getJson('/slow').catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(HTTP_TIMEOUT_MS - 1);
    expect(fetchMock.mock.calls[0][1]?.signal?.aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await pending).toMatchObject({ kind: 'timeout', name: 'TimeoutError' });
  });

  it('sends JSON bodies and reads raw bytes', async () => {
    fetchMock.mockResolvedValueOnce(new Response('{}'));
    await requestJson('/p', { method: 'POST', json: { x: 1 } });
    expect(fetchMock.mock.calls[0][1]).toMatchObject({ method: 'POST', body: '{"x":1}' });
    expect(headersOf(0)['Content-Type']).toBe('application/json');
    fetchMock.mockResolvedValueOnce(new Response(new Uint8Array([1, 2, 3])));
    expect([...(await getBytes('/b')).data]).toEqual([1, 2, 3]);
  });
});
