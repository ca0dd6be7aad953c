// Which platform and versions this client reports, from the release stamp,
// the shell check and the user agent.
import { WEB_VERSION } from '../config/build';
import { readNativeReleaseStamp, type NativeReleaseStamp } from './releaseStamp';
import { hasNativeShellClass, isShellRuntime } from './shell';

export type AppPlatform = 'web' | 'desktop' | 'android' | 'ios';

/** What the platform rules look at; read from the window by default. */
export interface PlatformEnv {
  stamp: NativeReleaseStamp | null;
  shell: boolean;
  nativeShellClass: boolean;
  userAgent: string;
}

export function currentPlatformEnv(): PlatformEnv {
  return {
    stamp: readNativeReleaseStamp(),
    shell: isShellRuntime(),
    nativeShellClass: hasNativeShellClass(),
    userAgent: typeof navigator === 'undefined' ? '' : navigator.userAgent,
  };
}

const DESKTOP_STAMP_PLATFORMS = new Set(['macos', 'darwin', 'windows', 'linux', 'desktop']);

export function isNativeShell(env: PlatformEnv = currentPlatformEnv()): boolean {
  return env.shell || env.stamp !== null || env.nativeShellClass;
}

export function getAppPlatform(env: PlatformEnv = currentPlatformEnv()): AppPlatform {
  const platform = env.stamp?.platform;
  if (platform === 'ios' || platform === 'android') return platform;
  if (platform && DESKTOP_STAMP_PLATFORMS.has(platform)) return 'desktop';
  if (!env.shell && !env.nativeShellClass) return 'web';
  const ua = env.userAgent.toLowerCase();
  if (ua.includes('android')) return 'android';
  if (ua.includes('iphone') || ua.includes('ipad') || ua.includes('ipod')) return 'ios';
  return 'desktop';
}

export function isNativeMobileApp(env: PlatformEnv = currentPlatformEnv()): boolean {
  const platform = getAppPlatform(env);
  return platform === 'android' || platform === 'ios';
}

export function supportsNativeAppUpdate(env: PlatformEnv = currentPlatformEnv()): boolean {
  return isNativeMobileApp(env) || (env.shell && getAppPlatform(env) === 'desktop');
}

const APP_PLATFORM_LABELS: Record<AppPlatform, string> = {
  android: 'Android',
  ios: 'iOS',
  desktop: 'Desktop',
  web: 'Web',
};

export function getAppPlatformLabel(env: PlatformEnv = currentPlatformEnv()): string {
  return APP_PLATFORM_LABELS[getAppPlatform(env)];
}

const NATIVE_PLATFORM_LABELS: Record<string, string> = {
  ios: 'iOS',
  android: 'Android',
  macos: 'macOS',
  darwin: 'macOS',
  windows: 'Windows',
  linux: 'Linux',
  desktop: 'Desktop',
};

export function nativePlatformLabel(platform?: string | null): string {
  if (!platform) return 'app';
  return Object.prototype.hasOwnProperty.call(NATIVE_PLATFORM_LABELS, platform) ? NATIVE_PLATFORM_LABELS[platform] : platform;
}

export function getWebInterfaceVersion(env: Pick<PlatformEnv, 'stamp'> = currentPlatformEnv()): string {
  return env.stamp?.web ? env.stamp.web : WEB_VERSION;
}

/** "Windows 0.0.73", or null outside a native build. */
export function getNativeReleaseLabel(env: Pick<PlatformEnv, 'stamp'> = currentPlatformEnv()): string | null {
  if (!env.stamp) return null;
  return `${nativePlatformLabel(env.stamp.platform)} ${env.stamp.version}`;
}

/** "0.0.90", or "0.0.90 (Windows 0.0.73)" inside a native build. */
export function getDisplayedAppVersion(env: Pick<PlatformEnv, 'stamp'> = currentPlatformEnv()): string {
  const web = getWebInterfaceVersion(env);
  const native = getNativeReleaseLabel(env);
  return native ? `${web} (${native})` : web;
}
