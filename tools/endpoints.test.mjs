import { describe, expect, it } from 'vitest';
import { clientConfigFor, resolveEndpoints } from './endpoints.mjs';

describe('resolveEndpoints', () => {
  it('uses product defaults and fixed update paths', () => {
    const e = resolveEndpoints({});
    expect(e.HOMESERVER_SERVER_NAME).toBe('veyra.chat');
    expect(e.LINUX_DESKTOP_LATEST_URL).toMatch(/^https:\/\/[^/]+\/veyra\/appimage\/releases\/latest\.json$/);
    expect(e.APPLE_IOS_MANIFEST_URL.endsWith('/veyra/ios/releases/latest.plist')).toBe(true);
    expect(e.SENTRY_DSN).toBe('');
  });

  it.each([
    [{ VEYRA_HOMESERVER_URL: 'http://127.0.0.1:8008/' }, 'HOMESERVER_URL', 'http://127.0.0.1:8008'],
    [{ HOMESERVER_URL: 'http://127.0.0.1:9000' }, 'HOMESERVER_URL', 'http://127.0.0.1:9000'],
    [{ VEYRA_HOMESERVER_URL: '' }, 'HOMESERVER_URL', 'https://matrix.veyra.chat'],
    [{ VEYRA_LINUX_UPDATE_SERVER: 'http://127.0.0.1:7000' }, 'LINUX_DESKTOP_LATEST_URL', 'http://127.0.0.1:7000/veyra/appimage/releases/latest.json'],
    [{}, 'STORE_SIGNING_KEYS', ''],
    [{ VEYRA_STORE_SIGNING_KEYS: ' a= , ,b= ' }, 'STORE_SIGNING_KEYS', 'a=,b='],
  ])('takes %o from the environment', (env, key, want) => {
    expect(resolveEndpoints(env)[key]).toBe(want);
  });

  it('builds config.json around the homeserver name', () => {
    const config = clientConfigFor(resolveEndpoints({ VEYRA_HOMESERVER_SERVER_NAME: 'localhost' }), {});
    expect(config).toEqual({
      homeserver: { options: ['localhost'], allowed: ['localhost'], allowCustom: false },
      routing: { hash: false, basename: '/' },
    });
  });
});
