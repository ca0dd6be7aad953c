// Update checks of the native builds: the desktop asks the shell's updater
// service, the mobile builds read their feed themselves. In a browser nothing
// is checked and no request is made.
import { ENDPOINTS, type Endpoints } from '../../shared/config/endpoints';
import {
  Channel,
  currentPlatformEnv,
  getAppPlatform,
  getWebInterfaceVersion,
  hydrateNativeReleaseStamp,
  invoke,
  isNativeShell,
  isShellRuntime,
  readNativeReleaseStamp,
  type AppPlatform,
  type NativeReleaseStamp,
} from '../../shared/platform';
import { isRecord } from '../../shared/utils/values';
import { isRemoteNewer } from './rules';

export type UpdateStatus = 'available' | 'current' | 'unsupported';

/** Called with each progress event of the updater's download. */
export type InstallProgress = (message: unknown) => void;
export type InstallOperation = (onProgress?: InstallProgress) => Promise<void>;

export interface NativeUpdateInspect {
  status: UpdateStatus;
  platform: AppPlatform;
  localNative: string | null;
  localWeb: string | null;
  remoteNative: string | null;
  feedUrl: string | null;
  packageUrl: string | null;
  notes: string | null;
  pubDate: string | null;
  install: InstallOperation | null;
}

export type NativeUpdateResult =
  | { status: 'skipped' }
  | { status: 'current'; local: string }
  | { status: 'available'; local: string; remote: string; install: InstallOperation };

/** What the checks read and call; the page's own by default. */
export interface UpdateEnv {
  stamp(): Promise<NativeReleaseStamp | null>;
  isShell(): boolean;
  invoke<T>(command: string, args?: Record<string, unknown>): Promise<T>;
  channel(onMessage: (message: unknown) => void): unknown;
  fetch: typeof fetch;
  endpoints: Pick<Endpoints, 'WINDOWS_DESKTOP_LATEST_URL' | 'APPLE_MACOS_LATEST_URL' | 'LINUX_DESKTOP_LATEST_URL' | 'APPLE_IOS_LATEST_URL' | 'ANDROID_LATEST_URL'>;
  now(): number;
  /** Goes to a URL when the opener service cannot open it. */
  navigate(url: string): void;
}

export function pageUpdateEnv(): UpdateEnv {
  return {
    // A plain browser page has no stamp file to load: only native builds ask for it.
    stamp: () => (isNativeShell() ? hydrateNativeReleaseStamp() : Promise.resolve(readNativeReleaseStamp())),
    isShell: isShellRuntime,
    invoke: (command, args) => invoke(command, args),
    channel: (onMessage) => new Channel(onMessage),
    fetch: (...args) => fetch(...args),
    endpoints: ENDPOINTS,
    now: () => Date.now(),
    navigate: (url) => window.location.assign(url),
  };
}

export const MOBILE_FEED_TIMEOUT_MS = 15_000;

function platformOf(env: UpdateEnv, stamp: NativeReleaseStamp | null): AppPlatform {
  const page = currentPlatformEnv();
  return getAppPlatform({ ...page, stamp, shell: env.isShell() });
}

function baseInspect(platform: AppPlatform, stamp: NativeReleaseStamp | null): NativeUpdateInspect {
  return {
    status: 'unsupported',
    platform,
    localNative: stamp?.version ?? null,
    localWeb: stamp ? getWebInterfaceVersion({ stamp }) : null,
    remoteNative: null,
    feedUrl: null,
    packageUrl: null,
    notes: null,
    pubDate: null,
    install: null,
  };
}

/** The feed this desktop build checks, for display (the shell reads its own configured feed). */
export function desktopFeedUrl(stampPlatform: string | undefined, endpoints: UpdateEnv['endpoints']): string {
  if (stampPlatform === 'macos' || stampPlatform === 'darwin') return endpoints.APPLE_MACOS_LATEST_URL;
  if (stampPlatform === 'linux') return endpoints.LINUX_DESKTOP_LATEST_URL;
  return endpoints.WINDOWS_DESKTOP_LATEST_URL;
}

const stringOrNull = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

/** The record "plugin:updater|check" answers with when an update is published. */
interface DesktopUpdate {
  rid: number;
  version: string;
  date: string | null;
  body: string | null;
  rawJson: Record<string, unknown>;
}

function readDesktopUpdate(answer: unknown): DesktopUpdate | null {
  if (!isRecord(answer)) return null;
  if (typeof answer.rid !== 'number' || typeof answer.version !== 'string' || answer.version === '') {
    throw new Error('the updater answered with a malformed update');
  }
  return {
    rid: answer.rid,
    version: answer.version,
    date: stringOrNull(answer.date),
    body: stringOrNull(answer.body),
    rawJson: isRecord(answer.rawJson) ? answer.rawJson : {},
  };
}

export async function inspectDesktopAppUpdate(env: UpdateEnv = pageUpdateEnv()): Promise<NativeUpdateInspect> {
  const stamp = await env.stamp();
  const result = baseInspect(platformOf(env, stamp), stamp);
  if (!env.isShell()) return result;
  result.feedUrl = desktopFeedUrl(stamp?.platform, env.endpoints);
  const update = readDesktopUpdate(await env.invoke<unknown>('plugin:updater|check'));
  const local = stamp?.version ?? '0.0.0';
  // Never offer what is not strictly newer than what runs, whatever the feed or the shell said.
  if (!update || !isRemoteNewer(local, update.version)) {
    return { ...result, status: 'current', remoteNative: stamp?.version ?? null };
  }
  const install: InstallOperation = async (onProgress) => {
    const onEvent = env.channel((message) => onProgress?.(message));
    await env.invoke('plugin:updater|download_and_install', { onEvent, rid: update.rid });
    await env.invoke('plugin:process|restart');
  };
  return {
    ...result,
    status: 'available',
    remoteNative: update.version,
    packageUrl: stringOrNull(update.rawJson.url),
    notes: update.body,
    pubDate: update.date,
    install,
  };
}

/** Opens an installer address through the opener service, else by navigating to it. */
async function openInstaller(env: UpdateEnv, url: string): Promise<void> {
  try {
    await env.invoke('plugin:opener|open_url', { url });
  } catch {
    env.navigate(url);
  }
}

interface MobileManifest {
  version: string;
  packageUrl: string;
  notes: string | null;
  pubDate: string | null;
}

/** The required members of a mobile feed; a failure names what is missing. */
export function readMobileManifest(platform: 'ios' | 'android', body: unknown): MobileManifest {
  const manifest = isRecord(body) ? body : {};
  const version = stringOrNull(manifest.version);
  const platforms = isRecord(manifest.platforms) ? manifest.platforms : {};
  const entry = isRecord(platforms[platform === 'ios' ? 'ios-aarch64' : 'android-universal'])
    ? (platforms[platform === 'ios' ? 'ios-aarch64' : 'android-universal'] as Record<string, unknown>)
    : {};
  const packageUrl = stringOrNull(platform === 'ios' ? entry.manifest : entry.url);
  if (!version || !packageUrl) {
    throw new Error(platform === 'ios' ? 'iOS latest.json is missing version or manifest' : 'Android latest.json is missing version or APK url');
  }
  return { version, packageUrl, notes: stringOrNull(manifest.notes), pubDate: stringOrNull(manifest.pub_date) };
}

export async function inspectMobileAppUpdate(force: boolean, env: UpdateEnv = pageUpdateEnv()): Promise<NativeUpdateInspect> {
  const stamp = await env.stamp();
  const platform = platformOf(env, stamp);
  if (platform === 'desktop') return inspectDesktopAppUpdate(env);
  const result = baseInspect(platform, stamp);
  if (platform !== 'ios' && platform !== 'android') return result;

  const feed = platform === 'ios' ? env.endpoints.APPLE_IOS_LATEST_URL : env.endpoints.ANDROID_LATEST_URL;
  result.feedUrl = feed;
  const url = new URL(feed);
  const headers: Record<string, string> = {};
  if (force) {
    url.searchParams.set('t', String(env.now()));
    headers['Cache-Control'] = 'no-cache';
    headers.Pragma = 'no-cache';
  }
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), MOBILE_FEED_TIMEOUT_MS);
  let body: unknown;
  try {
    const response = await env.fetch(url.toString(), { headers, signal: controller.signal });
    if (!response.ok) throw new Error(`the update feed answered HTTP ${response.status}`);
    body = await response.json();
  } finally {
    clearTimeout(timer);
  }
  const manifest = readMobileManifest(platform, body);
  const installUrl =
    platform === 'ios' ? `itms-services://?action=download-manifest&url=${encodeURIComponent(manifest.packageUrl)}` : manifest.packageUrl;
  return {
    ...result,
    status: isRemoteNewer(stamp?.version ?? '0', manifest.version) ? 'available' : 'current',
    remoteNative: manifest.version,
    packageUrl: manifest.packageUrl,
    notes: manifest.notes,
    pubDate: manifest.pubDate,
    install: () => openInstaller(env, installUrl),
  };
}

function toResult(inspect: NativeUpdateInspect, local: string): NativeUpdateResult {
  if (inspect.status === 'available' && inspect.install && inspect.remoteNative) {
    return { status: 'available', local, remote: inspect.remoteNative, install: inspect.install };
  }
  if (inspect.status === 'unsupported') return { status: 'skipped' };
  return { status: 'current', local };
}

export async function checkMobileAppUpdate(force: boolean, env: UpdateEnv = pageUpdateEnv()): Promise<NativeUpdateResult> {
  const stamp = await env.stamp();
  if (!stamp?.version) return { status: 'skipped' };
  return toResult(await inspectMobileAppUpdate(force, env), stamp.version);
}

export async function checkDesktopAppUpdate(env: UpdateEnv = pageUpdateEnv()): Promise<NativeUpdateResult> {
  if (!env.isShell()) return { status: 'skipped' };
  const inspect = await inspectDesktopAppUpdate(env);
  return toResult(inspect, inspect.localNative ?? '0.0.0');
}

/** One check of the update gate: the mobile check (which covers a stamped desktop), else the desktop check. */
export async function checkForAppUpdate(env: UpdateEnv = pageUpdateEnv()): Promise<NativeUpdateResult> {
  const result = await checkMobileAppUpdate(false, env);
  return result.status === 'skipped' ? checkDesktopAppUpdate(env) : result;
}
