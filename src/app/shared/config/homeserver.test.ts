import { describe, expect, it } from 'vitest';
import type { ClientConfig } from './clientConfig';
import { parseClientConfig } from './clientConfig';
import {
  DEFAULT_SIGN_IN_SERVER,
  canonicalHomeserverName,
  clientAllowedServer,
  clientSignInServers,
  isAllowedHomeserver,
  resolveHomeserverApiBase,
} from './homeserver';
import { ENDPOINTS } from './endpoints';

describe('canonicalHomeserverName', () => {
  it.each([
    ['example.org', 'example.org'],
    ['https://Example.ORG/_matrix/client', 'example.org'],
    ['http://matrix.example.org:8448/', 'matrix.example.org:8448'],
    // The scheme match is case-sensitive: an upper-case scheme stays.
    ['HTTPS://example.org', 'https:'],
    ['Example.org/path', 'example.org'],
  ])('%s → %s', (input, canonical) => {
    expect(canonicalHomeserverName(input)).toBe(canonical);
  });

  it('gives a scheme + mixed case + path the same name as the bare host', () => {
    expect(canonicalHomeserverName('https://Chat.Example.com/some/path')).toBe(canonicalHomeserverName('chat.example.com'));
  });
});

describe('isAllowedHomeserver', () => {
  it('compares canonical forms on both sides', () => {
    expect(isAllowedHomeserver('https://EXAMPLE.org/', ['example.org'])).toBe(true);
    expect(isAllowedHomeserver('example.org', ['https://example.org/x'])).toBe(true);
    expect(isAllowedHomeserver('evil.org', ['example.org'])).toBe(false);
    expect(isAllowedHomeserver('example.org', [])).toBe(false);
  });
});

describe('sign-in policy', () => {
  const cases: Array<{ name: string; config: ClientConfig; server: string; allowed: boolean; offered: string[] }> = [
    { name: 'no configuration', config: {}, server: 'example.org', allowed: false, offered: [DEFAULT_SIGN_IN_SERVER] },
    {
      name: 'options outside allowed offer only the default',
      config: { homeserver: { options: ['a.org', 'b.org'], allowed: ['c.org'] } },
      server: 'a.org',
      allowed: false,
      offered: [DEFAULT_SIGN_IN_SERVER],
    },
    {
      name: 'allowCustom with an empty allowed list allows everything and offers the options',
      config: { homeserver: { options: ['b.org', 'a.org'], allowed: [], allowCustom: true } },
      server: 'anything.example',
      allowed: true,
      offered: ['b.org', 'a.org'],
    },
    {
      name: 'offers only allowed options, in order',
      config: { homeserver: { options: ['x.org', 'Y.org', 'z.org'], allowed: ['z.org', 'y.org'] } },
      server: 'https://z.org',
      allowed: true,
      offered: ['Y.org', 'z.org'],
    },
    {
      name: 'allowed but not offered still signs in',
      config: { homeserver: { options: ['a.org'], allowed: ['a.org', 'hidden.org'] } },
      server: 'hidden.org',
      allowed: true,
      offered: ['a.org'],
    },
  ];
  it.each(cases)('$name', ({ config, server, allowed, offered }) => {
    expect(clientAllowedServer(config, server)).toBe(allowed);
    expect(clientSignInServers(config)).toEqual(offered);
  });
});

describe('resolveHomeserverApiBase', () => {
  it.each([
    [ENDPOINTS.HOMESERVER_SERVER_NAME, ENDPOINTS.HOMESERVER_URL],
    [`https://${ENDPOINTS.HOMESERVER_SERVER_NAME.toUpperCase()}/`, ENDPOINTS.HOMESERVER_URL],
    [ENDPOINTS.STAGING_HOMESERVER_SERVER_NAME, ENDPOINTS.STAGING_HOMESERVER_URL],
    ['https://matrix.example.org/', 'https://matrix.example.org'],
    ['http://127.0.0.1:8008', 'http://127.0.0.1:8008'],
    ['example.org', 'https://example.org'],
  ])('%s → %s', (server, base) => {
    expect(resolveHomeserverApiBase(server)).toBe(base);
  });
});

describe('parseClientConfig', () => {
  it('keeps well-typed members and drops the rest', () => {
    expect(
      parseClientConfig({
        homeserver: { options: ['a.org', 7], allowed: 'a.org', allowCustom: 'yes' },
        routing: { hash: true, basename: '/app' },
        extra: 1,
      }),
    ).toEqual({ homeserver: { options: ['a.org'] }, routing: { hash: true, basename: '/app' } });
  });

  it.each([null, 'text', 42, ['x']])('reads %j as a configuration without members', (raw) => {
    expect(parseClientConfig(raw)).toEqual({});
  });
});
