import { describe, expect, it, vi } from 'vitest';
import { createBrowserApi } from './api';

const reply = (status: number, data: unknown = {}) => vi.fn(async () => ({ status, data, headers: new Headers(), url: '' }));

describe('browser service requests', () => {
  it('create sends the token as Bearer and the body with zeros for missing sizes', async () => {
    const request = reply(200, { session_id: 's', stream_path: '/stream/s', country: 'de' });
    const api = createBrowserApi('https://browse.example', request);
    expect(await api.createBrowserSession('tok', { country: '', url: '', width: 0, height: 0 })).toEqual({ sessionId: 's', streamPath: '/stream/s', country: 'de' });
    expect(request).toHaveBeenCalledWith('https://browse.example/api/session', expect.objectContaining({
      method: 'POST',
      headers: { Authorization: 'Bearer tok' },
      json: { country: '', url: '', width: 0, height: 0 },
      timeoutMs: 20_000,
    }));
  });

  it('refuses to send the token over plain http to another machine', async () => {
    const request = reply(200, { session_id: 's', stream_path: '/s' });
    const api = createBrowserApi('http://browse.example', request);
    await expect(api.createBrowserSession('tok', { country: '', url: '', width: 0, height: 0 })).rejects.toThrow(/https/);
    await expect(api.deleteBrowserSession('tok', 's')).rejects.toThrow(/https/);
    expect(request).not.toHaveBeenCalled();
  });

  it.each([
    [200, true],
    [204, true],
    [404, true],
    [500, false],
    [401, false],
  ])('delete answered %d counts as done: %s', async (status, ok) => {
    const request = reply(status);
    const api = createBrowserApi('http://127.0.0.1:9', request);
    const run = api.deleteBrowserSession('tok', 'a/b');
    if (ok) await expect(run).resolves.toBeUndefined();
    else await expect(run).rejects.toThrow(String(status));
    expect(request).toHaveBeenCalledWith('http://127.0.0.1:9/api/session/a%2Fb', expect.objectContaining({ method: 'DELETE', headers: { Authorization: 'Bearer tok' } }));
  });

  it('a reply without a usable session is a failure; countries come without a token', async () => {
    await expect(createBrowserApi('https://b.example', reply(200, { stream_path: '/s' })).createBrowserSession('t', { country: '', url: '', width: 0, height: 0 })).rejects.toThrow();
    const request = reply(200, { countries: ['de', 'US'] });
    expect(await createBrowserApi('https://b.example', request).fetchBrowserCountries()).toEqual(['de', 'us']);
    expect(request).toHaveBeenCalledWith('https://b.example/api/pool/countries', { method: 'GET', timeoutMs: 20_000 });
  });
});
