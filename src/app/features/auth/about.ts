// Facts the About dialog shows, from the build and the release stamp.
import { ENDPOINTS } from '../../shared/config/endpoints';
import {
  currentPlatformEnv,
  getAppPlatformLabel,
  getNativeReleaseLabel,
  getWebInterfaceVersion,
  isNativeShell,
  nativePlatformLabel,
  type PlatformEnv,
} from '../../shared/platform';

/** The product's own domains: links there stay in this window. */
export const PRODUCT_DOMAINS: readonly string[] = [hostOf(ENDPOINTS.CLIENT_URL)].filter((h): h is string => Boolean(h));

function hostOf(url: string): string | null {
  try {
    return new URL(url).hostname.toLowerCase();
  } catch {
    return null;
  }
}

export function isProductAddress(url: string, domains: readonly string[] = PRODUCT_DOMAINS): boolean {
  const host = hostOf(url);
  return host !== null && domains.some((domain) => host === domain || host.endsWith(`.${domain}`));
}

export interface AboutFacts {
  webVersion: string;
  /** "Windows 0.0.73", only in a native build. */
  nativeRelease: string | null;
  /** The platform named in "Veyra for …", or null in a browser. */
  nativePlatform: string | null;
}

export function aboutFacts(env: PlatformEnv = currentPlatformEnv()): AboutFacts {
  const native = isNativeShell(env);
  return {
    webVersion: getWebInterfaceVersion(env),
    nativeRelease: getNativeReleaseLabel(env),
    nativePlatform: native ? (env.stamp?.platform ? nativePlatformLabel(env.stamp.platform) : getAppPlatformLabel(env)) : null,
  };
}
