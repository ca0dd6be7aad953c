import { describe, expect, it } from 'vitest';
import { t } from '../../shared/i18n';
import { interpretDiscovery } from './discovery';
import { parseLoginFlows } from './homeserverApi';
import { classifyLoginIdentifier, initialDeviceDisplayName, isEmailAddress, passwordLoginBody, tokenLoginBody } from './identity';
import { classifyLoginFailure, readLoginResponse } from './login';
import {
  DEFAULT_RATE_LIMIT_WAIT_MS,
  afterLoginTarget,
  passwordLoginErrorText,
  rateLimitedUntil,
  remainingSeconds,
  takePageLoginToken,
  tokenLoginErrorText,
} from './rules';
import { selectSignInServer } from './serverChoice';

describe('what the user typed', () => {
  it.each([
    ['@alice:example.org', { kind: 'matrixId', localpart: 'alice', server: 'example.org' }],
    ['  @bob:127.0.0.1:8008 ', { kind: 'matrixId', localpart: 'bob', server: '127.0.0.1:8008' }],
    // Other sigils are ids too, but not user ids.
    ['#room:example.org', { kind: 'username', user: '#room:example.org' }],
    ['@nocolon', { kind: 'username', user: '@nocolon' }],
    ['alice@example.org', { kind: 'email', address: 'alice@example.org' }],
    ['first.last@mail.example.co', { kind: 'email', address: 'first.last@mail.example.co' }],
    ['alice', { kind: 'username', user: 'alice' }],
  ])('%j', (typed, expected) => {
    expect(classifyLoginIdentifier(typed)).toEqual(expected);
  });

  it.each([
    ['a@b.co', true],
    ['"odd name"@example.org', true],
    ['user@[192.168.0.1]', true],
    ['a.b-c_d+tag@sub.example.org', true],
    ['a@b.c', false], // last label needs two letters
    ['a b@example.org', false],
    ['a..b@example.org', false],
    ['a,b@example.org', false],
    ['a@localhost', false],
    ['a@b@example.org', false],
  ])('e-mail pattern: %s → %s', (text, ok) => {
    expect(isEmailAddress(text)).toBe(ok);
  });

  it('builds the login bodies with a refresh token request and the device name', () => {
    expect(passwordLoginBody(classifyLoginIdentifier('@alice:example.org'), 'pw', 'Veyra Web Client')).toEqual({
      type: 'm.login.password',
      identifier: { type: 'm.id.user', user: 'alice' },
      password: 'pw',
      refresh_token: true,
      initial_device_display_name: 'Veyra Web Client',
    });
    expect(passwordLoginBody(classifyLoginIdentifier('a@b.org'), 'pw', 'D').identifier).toEqual({
      type: 'm.id.thirdparty',
      medium: 'email',
      address: 'a@b.org',
    });
    expect(tokenLoginBody('tok', 'D')).toEqual({ type: 'm.login.token', token: 'tok', refresh_token: true, initial_device_display_name: 'D' });
  });

  it.each([
    [true, 'Win32', 'Veyra Windows Desktop'],
    [true, 'Windows', 'Veyra Windows Desktop'],
    [true, 'Linux x86_64', 'Veyra Linux Desktop'],
    [true, 'MacIntel', 'Veyra macOS Desktop'],
    [true, 'FreeBSD', 'Veyra Desktop'],
    [false, 'Win32', 'Veyra Web Client'],
  ])('device name in shell=%s on %s', (shell, platform, name) => {
    expect(initialDeviceDisplayName(shell, platform)).toBe(name);
  });
});

describe('login failures', () => {
  const failure = (httpStatus: number | undefined, data: Record<string, unknown> = {}) => ({
    httpStatus,
    errcode: data.errcode,
    data,
  });
  it.each([
    ['400 before deactivation', failure(400, { errcode: 'M_USER_DEACTIVATED' }), 'InvalidRequest'],
    ['429 before deactivation', failure(429, { errcode: 'M_USER_DEACTIVATED', retry_after_ms: 5000 }), 'RateLimited'],
    ['deactivated before 403', failure(403, { errcode: 'M_USER_DEACTIVATED' }), 'UserDeactivated'],
    ['403', failure(403, { errcode: 'M_FORBIDDEN' }), 'Forbidden'],
    ['500', failure(500, { errcode: 'M_UNKNOWN' }), 'Unknown'],
    ['no answer', new TypeError('Failed to fetch'), 'Unknown'],
  ])('%s', (_name, error, kind) => {
    const classified = classifyLoginFailure(error);
    expect(classified.kind).toBe(kind);
    expect(classified.errcode).toBe(kind);
  });

  it('keeps the server wait of a 429, and only a number', () => {
    expect(classifyLoginFailure(failure(429, { retry_after_ms: 5000 })).retryAfterMs).toBe(5000);
    expect(classifyLoginFailure(failure(429, { retry_after_ms: '5000' })).retryAfterMs).toBeUndefined();
  });

  it('refuses an expiring session without a refresh token, and incomplete answers', () => {
    const base = { access_token: 'syt', device_id: 'DEV', user_id: '@a:b' };
    expect(readLoginResponse({ ...base, refresh_token: 'r', expires_in_ms: 300000 }, 'https://hs')).toEqual({
      accessToken: 'syt',
      deviceId: 'DEV',
      userId: '@a:b',
      refreshToken: 'r',
      baseUrl: 'https://hs',
    });
    expect(readLoginResponse(base, 'https://hs').refreshToken).toBeUndefined();
    expect(() => readLoginResponse({ ...base, expires_in_ms: 300000 }, 'https://hs')).toThrow(expect.objectContaining({ kind: 'RefreshUnavailable' }));
    expect(() => readLoginResponse({ ...base, device_id: undefined }, 'https://hs')).toThrow(expect.objectContaining({ kind: 'Unknown' }));
  });

  it.each([
    ['ServerNotAllowed', 'Login with custom server not allowed.', 'Failed to login. Unknown reason.'],
    ['InvalidServer', 'Failed to find your Matrix ID server.', 'Failed to login. Unknown reason.'],
    ['Forbidden', 'Invalid username or password.', 'Invalid login token.'],
    ['UserDeactivated', 'This account has been deactivated.', 'This account has been deactivated.'],
    ['InvalidRequest', 'Invalid request. Please try again.', 'Failed to login. Part of your request data is invalid.'],
    [
      'RateLimited',
      'Login failed. Please try again.',
      'Failed to login. Your login request has been rate-limited by server, Please try after some time.',
    ],
    [
      'RefreshUnavailable',
      'The server returned an expiring session without a refresh token.',
      'The server returned an expiring session without a refresh token.',
    ],
    ['Unknown', 'Login failed. Please try again.', 'Failed to login. Unknown reason.'],
    [
      'StoreFailed',
      'Could not securely save this session. Check browser storage and try again.',
      'Could not securely save this session. Check browser storage and try again.',
    ],
  ] as const)('%s: form and token texts', (kind, formText, tokenText) => {
    expect(passwordLoginErrorText(t, kind)).toBe(formText);
    expect(tokenLoginErrorText(t, kind)).toBe(tokenText);
  });
});

describe('rate-limit wait', () => {
  it.each([
    [5000, 5000],
    [undefined, DEFAULT_RATE_LIMIT_WAIT_MS],
    [Number.NaN, DEFAULT_RATE_LIMIT_WAIT_MS],
    [Number.POSITIVE_INFINITY, DEFAULT_RATE_LIMIT_WAIT_MS],
  ])('server wait %s → %s ms', (wait, expected) => {
    expect(rateLimitedUntil(1000, wait)).toBe(1000 + expected);
  });

  it.each([
    [10_000, 0, 10],
    [10_000, 1, 10],
    [10_000, 9_001, 1],
    [10_000, 10_000, 0],
    [10_000, 12_000, 0],
  ])('until %s at %s → %ss left', (until, now, seconds) => {
    expect(remainingSeconds(until, now)).toBe(seconds);
  });
});

describe('server discovery', () => {
  it.each([
    ['no answer', null, undefined, { kind: 'none' }],
    ['404', 404, {}, { kind: 'none' }],
    ['500', 500, {}, { kind: 'failure' }],
    ['not an object', 200, 'text', { kind: 'failure' }],
    ['base_url not a string', 200, { 'm.homeserver': { base_url: 7 } }, { kind: 'failure' }],
    ['foreign scheme', 200, { 'm.homeserver': { base_url: 'ftp://hs.example.org' } }, { kind: 'error' }],
    ['javascript scheme', 200, { 'm.homeserver': { base_url: 'javascript:alert(1)' } }, { kind: 'error' }],
    [
      'trailing slashes trimmed',
      200,
      { 'm.homeserver': { base_url: 'https://matrix.example.org//' }, 'm.identity_server': { base_url: 'https://id.example.org/' } },
      { kind: 'found', baseUrl: 'https://matrix.example.org', identityServer: 'https://id.example.org' },
    ],
  ])('%s', (_name, status, body, outcome) => {
    expect(interpretDiscovery(status, body)).toEqual(outcome);
  });
});

describe('login flows', () => {
  it('recognises password, token and single sign-on', () => {
    expect(parseLoginFlows({ flows: [{ type: 'm.login.sso' }, { type: 'm.login.token' }, { type: 'm.login.password' }] })).toEqual({
      types: ['m.login.sso', 'm.login.token', 'm.login.password'],
      password: true,
      token: true,
      sso: true,
    });
  });
  it.each([
    [undefined, 'Missing auth flow!'],
    [{ flows: 'x' }, 'Missing auth flow!'],
    [{ errcode: 'M_UNKNOWN', error: 'x' }, 'Failed to load auth flow!'],
  ])('%j fails with %s', (body, message) => {
    expect(() => parseLoginFlows(body)).toThrow(message);
  });
});

describe('server choice and navigation', () => {
  it.each([
    [['a.org', 'b.org'], null, 'a.org'],
    [['a.org', 'b.org'], 'b.org', 'b.org'],
    [['a.org', 'https://B.org/'], 'b.org', 'https://B.org/'],
    // A remembered server the configuration no longer offers is ignored.
    [['a.org', 'b.org'], 'gone.org', 'a.org'],
  ])('offered %j, remembered %j → %s', (offered, remembered, selected) => {
    expect(selectSignInServer(offered, remembered)).toBe(selected);
  });

  it('goes to the return path, else the messenger', () => {
    expect(afterLoginTarget('/im')).toBe('/im');
    expect(afterLoginTarget('/im/room/!a')).toBe('/im/room/!a');
    expect(afterLoginTarget(null)).toBe('/im');
  });

  it('moves a page-level login token out of the address', () => {
    expect(takePageLoginToken('https://app.example/?loginToken=abc&x=1#/login')).toEqual({
      token: 'abc',
      cleanHref: 'https://app.example/?x=1#/login',
    });
    expect(takePageLoginToken('https://app.example/#/login?loginToken=abc')).toBeNull();
  });
});
