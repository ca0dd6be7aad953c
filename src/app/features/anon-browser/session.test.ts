import { describe, expect, it, vi } from 'vitest';
import { createBrowserSessionController, SESSION_ERRORS, type SessionDeps, type StreamSocket } from './session';

class FakeSocket implements StreamSocket {
  readyState = 0;
  sent: string[] = [];
  closed = false;
  onopen: StreamSocket['onopen'] = null;
  onclose: StreamSocket['onclose'] = null;
  onerror: StreamSocket['onerror'] = null;
  onmessage: StreamSocket['onmessage'] = null;
  constructor(readonly url: string) {}
  send(data: string) {
    this.sent.push(data);
  }
  close() {
    this.closed = true;
    this.readyState = 3;
  }
  open() {
    this.readyState = 1;
    this.onopen?.({});
  }
  receive(data: unknown) {
    this.onmessage?.({ data: typeof data === 'string' ? data : JSON.stringify(data) });
  }
}

function setup(overrides: Partial<SessionDeps> = {}) {
  const calls: string[] = [];
  const sockets: FakeSocket[] = [];
  let n = 0;
  const api = {
    createBrowserSession: vi.fn(async (_token: string, body: { country: string }) => {
      n += 1;
      calls.push(`create s${n} ${body.country}`);
      return { sessionId: `s${n}`, streamPath: `/stream/s${n}`, country: body.country || 'de' };
    }),
    deleteBrowserSession: vi.fn(async (_token: string, id: string) => {
      calls.push(`delete ${id}`);
    }),
  };
  const log = { warn: vi.fn(), error: vi.fn() };
  const controller = createBrowserSessionController({
    api,
    getToken: () => 'tok',
    openSocket: (url) => {
      const socket = new FakeSocket(url);
      sockets.push(socket);
      return socket;
    },
    streamOrigin: 'wss://browse.example',
    log,
    sleep: async () => undefined,
    ...overrides,
  });
  return { controller, api, calls, sockets, log };
}

const body = (country = '', url = 'https://start.example/') => ({ country, url, width: 1280, height: 720 });

describe('browser session', () => {
  it('creating → live on open; frames go to their listener without touching the state; nav updates address and loading', async () => {
    const { controller, sockets } = setup();
    const states: string[] = [];
    controller.state.subscribe((s) => states.push(s.status));
    const frames: string[] = [];
    controller.onFrame((f) => frames.push(f));
    await controller.start(body('nl'));
    expect(sockets[0].url).toBe('wss://browse.example/stream/s1');
    expect(controller.state.getState()).toMatchObject({ status: 'creating', country: 'nl', currentUrl: 'https://start.example/' });
    expect(controller.send({ type: 'navigate', url: 'x' })).toBe(false);
    sockets[0].open();
    const changes = states.length;
    sockets[0].receive({ type: 'frame', data: 'AAA' });
    sockets[0].receive('garbage');
    expect(frames).toEqual(['AAA']);
    expect(states.length).toBe(changes);
    sockets[0].receive({ type: 'nav', url: 'https://next.example/', loading: true });
    expect(controller.state.getState()).toMatchObject({ status: 'live', currentUrl: 'https://next.example/', loading: true });
    expect(controller.send({ type: 'control', action: 'back' })).toBe(true);
    expect(sockets[0].sent).toEqual(['{"type":"control","action":"back"}']);
    sockets[0].onclose?.({});
    expect(controller.state.getState().status).toBe('closed');
  });

  it.each([
    ['no token', { getToken: () => null }, SESSION_ERRORS.notAuthenticated],
    ['creation fails', { api: { createBrowserSession: async () => Promise.reject(new Error('503')), deleteBrowserSession: async () => undefined } }, SESSION_ERRORS.startFailed],
  ])('%s → error "%s"', async (_name, overrides, error) => {
    const { controller } = setup(overrides as Partial<SessionDeps>);
    await controller.start(body());
    expect(controller.state.getState()).toMatchObject({ status: 'error', error });
  });

  it('a stream error shows "Stream error"; a later close keeps the error', async () => {
    const { controller, sockets } = setup();
    await controller.start(body());
    sockets[0].onerror?.({});
    sockets[0].onclose?.({});
    expect(controller.state.getState()).toMatchObject({ status: 'error', error: SESSION_ERRORS.stream });
  });

  it('stop closes the stream and deletes the session; a session made after stop was asked is deleted too', async () => {
    const { controller, sockets, calls } = setup();
    await controller.start(body());
    sockets[0].open();
    await controller.stop();
    expect(sockets[0].closed).toBe(true);
    expect(calls).toEqual(['create s1 ', 'delete s1']);
    expect(controller.state.getState().status).toBe('closed');

    const starting = controller.start(body());
    const stopping = controller.stop();
    await Promise.all([starting, stopping]);
    expect(calls.slice(2)).toEqual(['create s2 ', 'delete s2']);
    expect(sockets).toHaveLength(1);
  });

  it('a country change deletes the old session before creating the new one, also when the deletion fails twice (logged)', async () => {
    const deleteFailing = vi.fn(async () => Promise.reject(new Error('500')));
    const { controller, calls, api, log } = setup();
    await controller.start(body(''));
    await controller.restart(body('us'));
    expect(calls).toEqual(['create s1 ', 'delete s1', 'create s2 us']);

    api.deleteBrowserSession.mockImplementation(deleteFailing);
    await controller.restart(body('nl'));
    expect(deleteFailing).toHaveBeenCalledTimes(2);
    expect(log.error).toHaveBeenCalledWith(expect.stringContaining('s2 could not be deleted'), expect.any(Error));
    expect(calls.at(-1)).toBe('create s3 nl');
    expect(controller.state.getState()).toMatchObject({ status: 'creating', country: 'nl' });
  });

  it('starting again after the stream ended deletes the ended session first', async () => {
    const { controller, sockets, calls } = setup();
    await controller.start(body());
    sockets[0].open();
    sockets[0].onclose?.({});
    expect(controller.state.getState().status).toBe('closed');
    await controller.start(body('nl'));
    expect(calls).toEqual(['create s1 ', 'delete s1', 'create s2 nl']);
  });

  it('a failed deletion is retried once and then succeeds', async () => {
    const { controller, api, calls } = setup();
    await controller.start(body());
    api.deleteBrowserSession.mockRejectedValueOnce(new Error('busy'));
    await controller.stop();
    expect(api.deleteBrowserSession).toHaveBeenCalledTimes(2);
    expect(calls).toEqual(['create s1 ', 'delete s1']);
  });
});
