import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  AFTER_LOGIN_REDIRECT_KEY,
  deleteAfterLoginRedirectPath,
  getAfterLoginRedirectPath,
  setAfterLoginRedirectPath,
} from '../shared/routes/afterLoginRedirect';
import { loginSearchParams, resetPasswordSearchParams } from '../shared/routes/paths';
import { authRedirect, clientRedirect, hashUnderBasename, returnPathFor, rootRedirect, unknownPathRedirect } from './routeRules';

describe('route redirects', () => {
  it.each([
    ['/', rootRedirect, true, '/im'],
    ['/', rootRedirect, false, '/login'],
    ['auth group', authRedirect, true, '/im'],
    ['auth group', authRedirect, false, null],
    ['/im', clientRedirect, true, null],
    ['/im', clientRedirect, false, '/login'],
    ['unknown path', unknownPathRedirect, true, '/im'],
    ['unknown path', unknownPathRedirect, false, '/login'],
  ] as const)('%s with session=%s → %s', (_route, rule, hasSession, target) => {
    expect(rule(hasSession)).toBe(target);
  });
});

describe('returnPathFor', () => {
  it.each([
    ['http://h/', 'http://h/', '/'],
    ['http://h/?via=mail', 'http://h/', '/?via=mail'],
    ['http://h/app/', 'http://h/app/', '/'],
    ['http://h/#/app/', 'http://h/', '/'],
    ['veyra://app/', 'veyra://app/', '/'],
  ])('%s (base %s) → %s', (href, base, path) => {
    expect(returnPathFor(href, base)).toBe(path);
  });
});

describe('hashUnderBasename', () => {
  it.each([
    ['', '/app', '#/app/'],
    ['#/', '/app', '#/app/'],
    ['#/login?x=1', '/app', '#/app/login?x=1'],
    ['#/app', '/app', null],
    ['#/app/login', 'app/', null],
    ['#/application', '/app', '#/app/application'],
    ['', '/', null],
  ])('%j under %j → %j', (hash, basename, fixed) => {
    expect(hashUnderBasename(hash, basename)).toBe(fixed);
  });
});

describe('route search parameters', () => {
  it('keeps only the known, non-empty login parameters', () => {
    expect(loginSearchParams(new URLSearchParams('username=alice&email=&loginToken=tok&next=/evil'))).toEqual({
      username: 'alice',
      loginToken: 'tok',
    });
    expect(resetPasswordSearchParams(new URLSearchParams('email=a%40b.c&username=x'))).toEqual({ email: 'a@b.c' });
  });
});

describe('after-login return path', () => {
  let store: Map<string, string>;
  beforeEach(() => {
    store = new Map();
    vi.stubGlobal('sessionStorage', {
      getItem: (k: string) => store.get(k) ?? null,
      setItem: (k: string, v: string) => void store.set(k, v),
      removeItem: (k: string) => void store.delete(k),
    });
  });
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    ['/', '/'],
    ['/im', '/im'],
    ['/login', null],
    ['/x/register', null],
    ['/reset-password?email=a', null],
    ['//evil.example/', null],
    ['https://evil.example/', null],
  ])('storing %s keeps %s', (path, kept) => {
    setAfterLoginRedirectPath(path);
    expect(getAfterLoginRedirectPath()).toBe(kept);
  });

  it('is deleted after use and ignores a foreign value', () => {
    setAfterLoginRedirectPath('/im');
    deleteAfterLoginRedirectPath();
    expect(getAfterLoginRedirectPath()).toBeNull();
    store.set(AFTER_LOGIN_REDIRECT_KEY, '//evil.example');
    expect(getAfterLoginRedirectPath()).toBeNull();
  });
});
