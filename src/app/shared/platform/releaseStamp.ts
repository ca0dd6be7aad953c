// The native release stamp: which native build this web client was packed into.

export type NativePlatform = 'ios' | 'android' | 'macos' | 'darwin' | 'windows' | 'linux' | 'desktop';

export interface NativeReleaseStamp {
  /** Version of the native shell. */
  version: string;
  platform?: NativePlatform | string;
  /** Version of the web client packed into that shell. */
  web?: string;
}

declare global {
  interface Window {
    __VEYRA_NATIVE_RELEASE__?: unknown;
  }
}

export const NATIVE_RELEASE_FILE = 'native-release.json';
const STAMP_TIMEOUT_MS = 5000;

export function isNativeReleaseStamp(value: unknown): value is NativeReleaseStamp {
  return (
    typeof value === 'object' &&
    value !== null &&
    typeof (value as { version?: unknown }).version === 'string' &&
    (value as { version: string }).version.length > 0
  );
}

export function readNativeReleaseStamp(): NativeReleaseStamp | null {
  if (typeof window === 'undefined') return null;
  const stamp = window.__VEYRA_NATIVE_RELEASE__;
  return isNativeReleaseStamp(stamp) ? stamp : null;
}

let pending: Promise<NativeReleaseStamp | null> | null = null;

/**
 * The stamp, loading "native-release.json" beside the page when the start
 * page carried none. Concurrent callers share one request; a failed request
 * may be tried again by a later call.
 */
export function hydrateNativeReleaseStamp(): Promise<NativeReleaseStamp | null> {
  const present = readNativeReleaseStamp();
  if (present) return Promise.resolve(present);
  if (pending) return pending;
  pending = (async () => {
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), STAMP_TIMEOUT_MS);
    try {
      const res = await fetch(new URL(NATIVE_RELEASE_FILE, document.baseURI), { signal: controller.signal });
      if (!res.ok) return null;
      const body: unknown = await res.json();
      if (!isNativeReleaseStamp(body)) return null;
      window.__VEYRA_NATIVE_RELEASE__ = body;
      return body;
    } catch {
      return null;
    } finally {
      clearTimeout(timer);
    }
  })();
  const request = pending;
  void request.then((stamp) => {
    if (!stamp && pending === request) pending = null;
  });
  return request;
}
