import { describe, expect, it } from 'vitest';
import {
  getAppPlatform,
  getAppPlatformLabel,
  getDisplayedAppVersion,
  getNativeReleaseLabel,
  getWebInterfaceVersion,
  isNativeShell,
  nativePlatformLabel,
  supportsNativeAppUpdate,
  type PlatformEnv,
} from './appPlatform';
import { isNativeReleaseStamp } from './releaseStamp';

const WINDOWS_STAMP = { version: '0.0.73', platform: 'windows', web: '0.0.90' };
const env = (over: Partial<PlatformEnv>): PlatformEnv => ({
  stamp: null,
  shell: false,
  nativeShellClass: false,
  userAgent: 'Mozilla/5.0 (X11; Linux x86_64) Chrome/140',
  ...over,
});

describe('getAppPlatform', () => {
  it.each<[string, Partial<PlatformEnv>, string]>([
    ['plain browser', {}, 'web'],
    ['windows stamp', { stamp: WINDOWS_STAMP }, 'desktop'],
    ['darwin stamp', { stamp: { version: '1', platform: 'darwin' } }, 'desktop'],
    ['android stamp', { stamp: { version: '1', platform: 'android' } }, 'android'],
    ['ios stamp', { stamp: { version: '1', platform: 'ios' } }, 'ios'],
    ['stamp without platform in a browser', { stamp: { version: '1' } }, 'web'],
    ['shell without stamp', { shell: true }, 'desktop'],
    ['shell class on an Android user agent', { nativeShellClass: true, userAgent: 'Mozilla/5.0 (Linux; ANDROID 14)' }, 'android'],
    ['shell on an iPad', { shell: true, userAgent: 'Mozilla/5.0 (iPad; CPU OS 17_0)' }, 'ios'],
    ['browser on Android is still web', { userAgent: 'Mozilla/5.0 (Linux; Android 14)' }, 'web'],
  ])('%s', (_name, over, platform) => {
    expect(getAppPlatform(env(over))).toBe(platform);
  });
});

describe('version labels', () => {
  it('shows the native build beside the web version with the stamp', () => {
    const e = env({ stamp: WINDOWS_STAMP, shell: true });
    expect(getDisplayedAppVersion(e)).toBe('0.0.90 (Windows 0.0.73)');
    expect(getNativeReleaseLabel(e)).toBe('Windows 0.0.73');
    expect(getAppPlatformLabel(e)).toBe('Desktop');
    expect(isNativeShell(e)).toBe(true);
    expect(supportsNativeAppUpdate(e)).toBe(true);
  });

  it('shows the build version alone in a browser', () => {
    const e = env({});
    expect(getDisplayedAppVersion(e)).toBe(__VEYRA_WEB_VERSION__);
    expect(getNativeReleaseLabel(e)).toBeNull();
    expect(getAppPlatformLabel(e)).toBe('Web');
    expect(isNativeShell(e)).toBe(false);
    expect(supportsNativeAppUpdate(e)).toBe(false);
  });

  it('falls back to the build version when the stamp has no web version', () => {
    expect(getWebInterfaceVersion({ stamp: { version: '2.0.0', platform: 'linux', web: '' } })).toBe(__VEYRA_WEB_VERSION__);
    expect(getDisplayedAppVersion({ stamp: { version: '2.0.0', platform: 'linux', web: '1.2.3' } })).toBe('1.2.3 (Linux 2.0.0)');
  });

  it('a stamped desktop build outside the shell does not update itself', () => {
    expect(supportsNativeAppUpdate(env({ stamp: WINDOWS_STAMP }))).toBe(false);
    expect(supportsNativeAppUpdate(env({ stamp: { version: '1', platform: 'android' } }))).toBe(true);
  });

  it.each([
    ['macos', 'macOS'],
    ['darwin', 'macOS'],
    ['windows', 'Windows'],
    ['linux', 'Linux'],
    ['ios', 'iOS'],
    ['android', 'Android'],
    ['desktop', 'Desktop'],
    ['freebsd', 'freebsd'],
    [undefined, 'app'],
  ])('nativePlatformLabel(%s) → %s', (platform, label) => {
    expect(nativePlatformLabel(platform)).toBe(label);
  });
});

describe('isNativeReleaseStamp', () => {
  it.each([
    [{ version: '0.0.73' }, true],
    [{ version: '' }, false],
    [{ version: 73 }, false],
    [null, false],
    ['0.0.73', false],
  ])('%j → %s', (value, valid) => {
    expect(isNativeReleaseStamp(value)).toBe(valid);
  });
});
