import { describe, expect, it } from 'vitest';
import { DEFAULT_SETTINGS } from '../../system/state/settings';
import { rootFontSize } from './pageZoom';
import { formatBytes, ignoredUsersFrom, menuUserName, PAGE_SWITCHES, settingsMenuPages, usagePercent, withoutIgnoredUser } from './rules';

describe('storage sizes', () => {
  it.each([
    [0, '0 B'],
    [-5, '0 B'],
    [Number.NaN, '0 B'],
    [1, '1 B'],
    [1023, '1023 B'],
    [1024, '1 KB'],
    [1536, '1.5 KB'],
    [1024 * 1024 - 1, '1024 KB'],
    [1024 * 1024, '1 MB'],
    [5.25 * 1024 * 1024, '5.3 MB'],
    [3 * 1024 ** 3, '3 GB'],
    [2048 * 1024 ** 3, '2048 GB'],
  ])('%d bytes read %s', (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });

  it.each([
    [0, 100, 0],
    [1, 3, 33],
    [2, 3, 67],
    [150, 100, 100],
    [10, 0, 0],
  ])('%d of %d is %d %%', (usage, quota, percent) => {
    expect(usagePercent(usage, quota)).toBe(percent);
  });
});

describe('the settings menu', () => {
  it('lists the pages in order, "Updates" only with the native updater', () => {
    expect(settingsMenuPages(false)).toEqual(['general', 'appearance', 'notifications', 'privacy', 'data-storage', 'devices', 'security', 'about']);
    expect(settingsMenuPages(true).slice(-2)).toEqual(['updates', 'about']);
  });

  it.each([
    ['Alice', '@alice:hs', 'Alice'],
    ['', '@alice:hs', 'alice'],
    ['   ', '@alice:hs', 'alice'],
    ['@alice:hs', '@alice:hs', 'alice'],
    [undefined, '@alice:hs', 'alice'],
  ])('names %j (%s) %s', (displayName, userId, name) => {
    expect(menuUserName(displayName, userId)).toBe(name);
  });
});

describe('switch bindings', () => {
  it('binds every switch to a boolean of the settings record', () => {
    for (const binding of Object.values(PAGE_SWITCHES).flat()) expect(typeof DEFAULT_SETTINGS[binding.key]).toBe('boolean');
  });

  it('shares one key between "Share typing status" and "Show typing indicator"', () => {
    const typing = (page: keyof typeof PAGE_SWITCHES, label: string) => PAGE_SWITCHES[page].find((b) => b.label === label)?.key;
    expect(typing('privacy', 'settings.share_typing')).toBe('showTypingIndicator');
    expect(typing('general', 'settings.show_typing')).toBe('showTypingIndicator');
  });
});

describe('blocked users', () => {
  it.each([
    [{ ignored_users: { '@a:hs': {}, '@b:hs': {} } }, ['@a:hs', '@b:hs']],
    [{ ignored_users: { 'not-an-id': {}, '@c:hs': {} } }, ['@c:hs']],
    [{ ignored_users: ['@a:hs'] }, []],
    [{}, []],
    [null, []],
    ['x', []],
  ])('%j lists %j', (content, ids) => {
    expect(ignoredUsersFrom(content)).toEqual(ids);
  });

  it('unblocking keeps everyone else', () => {
    expect(withoutIgnoredUser(['@a:hs', '@b:hs', '@c:hs'], '@b:hs')).toEqual(['@a:hs', '@c:hs']);
    expect(withoutIgnoredUser(['@a:hs'], '@z:hs')).toEqual(['@a:hs']);
  });
});

describe('page zoom', () => {
  it.each([
    [100, null],
    [125, '20px'],
    [75, '12px'],
    [0, null],
    [-50, null],
    ['150', null],
    [Number.POSITIVE_INFINITY, null],
  ])('%j gives %j on a 16 px default', (zoom, size) => {
    expect(rootFontSize(zoom, 16)).toBe(size);
  });
});
