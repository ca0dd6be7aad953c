import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import {
  addressFromInput,
  buttonName,
  initialViewport,
  keyMessage,
  mayCarryToken,
  modifierMask,
  parseCountries,
  parseSessionReply,
  parseStreamMessage,
  restartAddress,
  streamOrigin,
  toViewport,
} from './rules';

const engine = { startPage: 'https://search.example/', queryUrl: 'https://search.example/', queryKey: 'q' };

describe('address bar', () => {
  it.each([
    ['', null],
    ['   ', null],
    ['example.org', 'https://example.org'],
    ['  example.org/path?x=1 ', 'https://example.org/path?x=1'],
    ['http://plain.example', 'http://plain.example'],
    ['HTTPS://Loud.Example', 'HTTPS://Loud.Example'],
    ['about:blank', 'about:blank'],
    ['localhost', 'https://search.example/?q=localhost'],
    ['cats and dogs', 'https://search.example/?q=cats%20and%20dogs'],
    ['what is 2.5 + 1', 'https://search.example/?q=what%20is%202.5%20%2B%201'],
    ['javascript:alert(1)', 'https://search.example/?q=javascript%3Aalert(1)'],
  ])('%j → %j', (text, expected) => {
    expect(addressFromInput(text, engine)).toBe(expected);
  });

  it('restarts at the bar’s address, else the remote page’s, else the start page', () => {
    expect(restartAddress('example.org', 'https://was.example/', engine)).toBe('https://example.org');
    expect(restartAddress(' ', 'https://was.example/', engine)).toBe('https://was.example/');
    expect(restartAddress('', null, engine)).toBe('https://search.example/');
  });

  it('never hands anything but http(s), about:blank or a search to the remote browser', () => {
    fc.assert(
      fc.property(fc.string(), (text) => {
        const address = addressFromInput(text, engine);
        if (address === null) expect(text.trim()).toBe('');
        else expect(address === 'about:blank' || /^https?:\/\//i.test(address)).toBe(true);
      }),
    );
  });
});

describe('the service', () => {
  it.each([
    ['https://browse.veyra.chat', 'wss://browse.veyra.chat'],
    ['http://127.0.0.1:8093', 'ws://127.0.0.1:8093'],
  ])('streams from %s at %s', (service, origin) => {
    expect(streamOrigin(service)).toBe(origin);
  });

  it.each([
    ['https://browse.veyra.chat', true],
    ['http://127.0.0.1:8093', true],
    ['http://localhost:8093', true],
    ['http://[::1]:8093', true],
    ['http://browse.veyra.chat', false],
    ['http://127.0.0.1.evil.example', false],
    ['ftp://browse.veyra.chat', false],
    ['', false],
  ])('the access token may go to %s: %s', (service, ok) => {
    expect(mayCarryToken(service)).toBe(ok);
  });

  it.each([
    [{ session_id: 's1', stream_path: '/stream/s1?key=k', country: 'de' }, { sessionId: 's1', streamPath: '/stream/s1?key=k', country: 'de' }],
    [{ session_id: 's1', stream_path: '/s' }, { sessionId: 's1', streamPath: '/s', country: '' }],
    [{ session_id: 's1', stream_path: '//evil.example/s' }, null],
    [{ session_id: 's1', stream_path: 'stream/s1' }, null],
    [{ session_id: 's1', stream_path: '/a b' }, null],
    [{ session_id: '', stream_path: '/s' }, null],
    [{ stream_path: '/s' }, null],
    ['nope', null],
  ])('session reply %j → %j', (reply, session) => {
    expect(parseSessionReply(reply)).toEqual(session);
  });

  it('country lists keep codes once, lower-cased; anything else is dropped', () => {
    expect(parseCountries({ countries: ['DE', 'de', 'nl', 3, '', '<b>', 'us-east'] })).toEqual(['de', 'nl', 'us-east']);
    expect(parseCountries({})).toEqual([]);
    expect(parseCountries(null)).toEqual([]);
  });

  it('stream messages: frames and navigation; anything else is ignored', () => {
    expect(parseStreamMessage('{"type":"frame","data":"AAAA"}')).toEqual({ type: 'frame', data: 'AAAA' });
    expect(parseStreamMessage('{"type":"nav","url":"https://a.example","loading":true}')).toEqual({ type: 'nav', url: 'https://a.example', loading: true });
    expect(parseStreamMessage('{"type":"nav","url":5}')).toEqual({ type: 'nav' });
    for (const text of ['not json', '{"type":"frame"}', '{"type":"frame","data":""}', '[1]', 'null', '{"type":"other"}']) expect(parseStreamMessage(text)).toBeNull();
    expect(parseStreamMessage(new ArrayBuffer(4))).toBeNull();
  });

  it('parsers of network input never throw and keep their shapes', () => {
    fc.assert(
      fc.property(fc.oneof(fc.string(), fc.json(), fc.anything().map((v) => JSON.stringify(v) ?? '')), (text) => {
        const message = parseStreamMessage(text);
        if (message?.type === 'frame') expect(typeof message.data).toBe('string');
        if (message?.type === 'nav') {
          if ('url' in message) expect(typeof message.url).toBe('string');
          if ('loading' in message) expect(typeof message.loading).toBe('boolean');
        }
      }),
    );
    fc.assert(
      fc.property(fc.anything(), (reply) => {
        const session = parseSessionReply(reply);
        if (session) expect(session.streamPath.startsWith('/') && !session.streamPath.startsWith('//')).toBe(true);
        for (const code of parseCountries(reply)) expect(code).toMatch(/^[a-z][a-z-]*$/);
      }),
    );
  });
});

describe('input on the stage', () => {
  it.each([
    [{ width: 640, height: 360 }, 320, 180, { x: 640, y: 360 }],
    [{ width: 640, height: 360 }, 0, 0, { x: 0, y: 0 }],
    [{ width: 1280, height: 720 }, 100.4, 50.6, { x: 100, y: 51 }],
    [{ width: 1920, height: 1080 }, 1920, 1080, { x: 1280, y: 720 }],
    [{ width: 0, height: 0 }, 10, 10, { x: 0, y: 0 }],
  ])('a point on an image shown at %o: (%d, %d) → %o of 1280 × 720', (displayed, x, y, point) => {
    expect(toViewport(x, y, displayed, { width: 1280, height: 720 })).toEqual(point);
  });

  it.each([
    [900.7, 500.2, { width: 900, height: 500 }],
    [1.5, 400, { width: 1280, height: 720 }],
    [0, 0, { width: 1280, height: 720 }],
  ])('a stage of %d × %d starts a viewport of %o', (w, h, size) => {
    expect(initialViewport(w, h)).toEqual(size);
  });

  it.each([
    [0, 'left'],
    [1, 'middle'],
    [2, 'right'],
    [3, null],
  ])('button %d is %s', (button, name) => {
    expect(buttonName(button)).toBe(name);
  });

  it('modifiers are the bit mask Alt 1, Ctrl 2, Meta 4, Shift 8', () => {
    expect(modifierMask({ altKey: true, ctrlKey: false, metaKey: true, shiftKey: false })).toBe(5);
    expect(modifierMask({ altKey: true, ctrlKey: true, metaKey: true, shiftKey: true })).toBe(15);
  });

  it.each([
    ['down', { key: 'a', code: 'KeyA', shiftKey: false }, { type: 'key', action: 'down', key: 'a', code: 'KeyA', text: 'a', modifiers: 0 }],
    ['up', { key: 'a', code: 'KeyA', shiftKey: false }, { type: 'key', action: 'up', key: 'a', code: 'KeyA', modifiers: 0 }],
    ['down', { key: 'Enter', code: 'Enter', shiftKey: false }, { type: 'key', action: 'down', key: 'Enter', code: 'Enter', modifiers: 0 }],
    ['down', { key: 'É', code: 'KeyE', shiftKey: true }, { type: 'key', action: 'down', key: 'É', code: 'KeyE', text: 'É', modifiers: 8 }],
  ])('key %s %o', (action, e, message) => {
    expect(keyMessage(action as 'down' | 'up', { altKey: false, ctrlKey: false, metaKey: false, ...e })).toEqual(message);
  });
});
