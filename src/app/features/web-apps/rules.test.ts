import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { filterWebApps, isWebAddress, ownerName, webAppFrameSource, webAppHost, type FrameEnv } from './rules';

const env: FrameEnv = { clientOrigin: 'https://veyra.chat', gatewayUrl: 'https://gateway.veyra.chat' };
const local: FrameEnv = { clientOrigin: 'http://127.0.0.1:4000', gatewayUrl: 'http://127.0.0.1:5000' };

describe('web-app frames', () => {
  it.each([
    { name: 'a community web app goes through the gateway by id', app: { id: 'wa 1', url: 'https://x.example', viaGateway: true }, env, frame: { kind: 'gateway', src: 'https://gateway.veyra.chat/api/webapp?webapp_id=wa%201' } },
    { name: 'https of another origin loads directly', app: { id: 'a', url: 'https://x.example/app?q=1' }, env, frame: { kind: 'direct', src: 'https://x.example/app?q=1' } },
    { name: 'the client’s own origin is refused', app: { id: 'a', url: 'https://veyra.chat/im' }, env, frame: { kind: 'refused' } },
    { name: 'plain http elsewhere is refused', app: { id: 'a', url: 'http://x.example/' }, env, frame: { kind: 'refused' } },
    { name: 'javascript: is refused', app: { id: 'a', url: 'javascript:alert(1)' }, env, frame: { kind: 'refused' } },
    { name: 'data: is refused', app: { id: 'a', url: 'data:text/html,<p>x' }, env, frame: { kind: 'refused' } },
    { name: 'an unparsable address is refused', app: { id: 'a', url: 'not a url' }, env, frame: { kind: 'refused' } },
    { name: 'no address', app: { id: 'a', url: '' }, env, frame: { kind: 'missing' } },
    { name: 'the gateway’s web-page proxy counts as the gateway, even over loopback http', app: { id: 'a', url: 'http://127.0.0.1:5000/api/webapp?url=x' }, env: local, frame: { kind: 'gateway', src: 'http://127.0.0.1:5000/api/webapp?url=x' } },
    { name: 'another gateway address loads, without the promise', app: { id: 'a', url: 'http://127.0.0.1:5000/webapps/clock' }, env: local, frame: { kind: 'direct', src: 'http://127.0.0.1:5000/webapps/clock' } },
    { name: 'a gateway on the client’s own origin is never framed', app: { id: 'a', url: 'https://x.example', viaGateway: true }, env: { clientOrigin: 'https://veyra.chat', gatewayUrl: 'https://veyra.chat/gw' }, frame: { kind: 'refused' } },
  ])('$name', ({ app, env: e, frame }) => {
    expect(webAppFrameSource(app, e)).toEqual(frame);
  });

  it('never frames the client’s own origin, whatever the address', () => {
    fc.assert(
      fc.property(fc.oneof(fc.webUrl(), fc.string(), fc.constantFrom('https://veyra.chat/', 'HTTPS://VEYRA.CHAT:443/x', 'https://veyra.chat@evil.example/')), fc.boolean(), (url, viaGateway) => {
        const frame = webAppFrameSource({ id: 'id', url, viaGateway }, env);
        if (frame.kind === 'gateway' || frame.kind === 'direct') {
          const origin = new URL(frame.src).origin;
          expect(origin).not.toBe(env.clientOrigin);
          if (frame.kind === 'direct') expect(new URL(frame.src).protocol).toBe('https:');
        }
      }),
    );
  });
});

describe('web-app texts and lists', () => {
  it.each([
    ['https://x.example:8443/p', 'x.example'],
    ['nonsense', null],
  ])('host of %s is %s', (url, host) => {
    expect(webAppHost(url)).toBe(host);
  });

  it.each([
    ['https://a.example', true],
    ['http://a.example', true],
    ['javascript:alert(1)', false],
    ['', false],
    [null, false],
  ])('%s is a web address: %s', (url, ok) => {
    expect(isWebAddress(url)).toBe(ok);
  });

  it.each([
    ['@alice:localhost', 'alice'],
    ['bob', 'bob'],
  ])('owner of %s is shown as %s', (owner, shown) => {
    expect(ownerName(owner)).toBe(shown);
  });

  it('searches by name or address', () => {
    const apps = [
      { id: 'a', name: 'Clock', url: 'https://time.example', installedAt: 0 },
      { id: 'b', name: 'Palette', url: 'https://colours.example', installedAt: 0 },
    ];
    expect(filterWebApps(apps, 'TIME').map((a) => a.id)).toEqual(['a']);
    expect(filterWebApps(apps, 'pal').map((a) => a.id)).toEqual(['b']);
    expect(filterWebApps(apps, ' ')).toHaveLength(2);
  });
});
