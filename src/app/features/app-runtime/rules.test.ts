import { describe, expect, it } from 'vitest';
import { LOADER_ERRORS } from '../../system/veyrasys-core';
import { cn, utilityGroup } from './cn';
import { classifyAppError, describeLoadError, fullModeComponent, isComponentLike, pickComponents } from './rules';

const Main = () => null;
const Full = () => null;
const Old = () => null;
const memoLike = { $$typeof: Symbol.for('react.memo') };

describe('bundle components', () => {
  it.each([
    [{ default: Main, App: Old }, Main],
    [{ Browser: Main, App: Old }, Main],
    [{ App: memoLike }, memoLike],
    [{ default: 'iframe', App: Main }, Main],
    [{ default: 42 }, null],
    [{}, null],
  ])('main of %o', (module, main) => {
    expect(pickComponents(module).main).toBe(main);
  });

  it('prefers FullScreenContent over the older FullChatPanel, and only the first makes it explicit', () => {
    expect(pickComponents({ default: Main, FullScreenContent: Full, FullChatPanel: Old })).toMatchObject({ fullScreen: Full, explicitFullScreen: true });
    const old = pickComponents({ default: Main, FullChatPanel: Old });
    expect(old).toMatchObject({ fullScreen: Old, explicitFullScreen: false });
    expect(fullModeComponent(old, 'full-chat')).toBe(Old);
    expect(fullModeComponent(old, 'default')).toBe(Main);
    expect(fullModeComponent(pickComponents({ default: Main }), 'full-screen')).toBe(Main);
    expect([isComponentLike(null), isComponentLike({}), isComponentLike(class {})]).toEqual([false, false, true]);
  });
});

describe('load failures', () => {
  it.each([
    ['Failed to fetch bundle: 404 Not Found', 'not-found'],
    ['something Not Found', 'not-found'],
    [LOADER_ERRORS.securityPrefix + LOADER_ERRORS.unsigned, 'security'],
    ['Invalid bundle signature', 'security'],
    [LOADER_ERRORS.timeout, 'load'],
    ['App component not found in bundle', 'load'],
  ])('%s is a %s error', (text, kind) => {
    expect(classifyAppError(text)).toBe(kind);
  });

  it.each([
    [LOADER_ERRORS.timeout, { key: 'veyrasys.runtime_error_timeout' }],
    [LOADER_ERRORS.securityPrefix + LOADER_ERRORS.badSignature, { key: 'veyrasys.runtime_error_bad_signature' }],
    ['Failed to fetch bundle: 500 Internal Server Error', { key: 'veyrasys.runtime_error_fetch', values: { detail: '500 Internal Server Error' } }],
    ['Security verification failed: odd', { key: 'veyrasys.runtime_error_security', values: { detail: 'odd' } }],
    ['SyntaxError: Unexpected token', null],
  ])('%s is worded by %o', (text, want) => {
    expect(describeLoadError(text)).toEqual(want);
  });
});

describe('class names for apps', () => {
  it.each([
    [['p-2', 'p-4'], 'p-4'],
    [['px-2 py-1', 'px-3'], 'py-1 px-3'],
    [['text-sm text-red-500', 'text-lg'], 'text-red-500 text-lg'],
    [['hover:bg-red-500', 'bg-blue-500 hover:bg-green-500'], 'bg-blue-500 hover:bg-green-500'],
    [['flex', 'hidden'], 'hidden'],
    [['my-card', false, null, undefined, '', 'my-card', { active: true, off: false }], 'my-card active'],
    [['border border-red-500', 'border-2'], 'border-red-500 border-2'],
    [[['a', ['b']], 'c'], 'a b c'],
  ])('cn(%j) = %s', (args, want) => {
    expect(cn(...(args as Parameters<typeof cn>))).toBe(want);
  });

  it('leaves classes it does not know alone', () => {
    expect(utilityGroup('vy-kit-card')).toBeNull();
    expect(utilityGroup('md:-mt-2')).toBe('md:mt');
  });
});
