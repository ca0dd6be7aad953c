// Requests the client fires as it starts that no first screen needs: the TURN
// servers, the server's capabilities and call transports, the presence
// announcement, the key-backup version, the sync filter's upload and the
// push-rules fetch (the first sync brings the rules in its account data).
// While the homeserver computes the first sync they compete with it for the
// server's time, so they wait until that sync has been processed and the list
// painted, then go out as usual. Their callers only see a later answer.
import { stripTrailingSlashes } from '../../../shared/utils/values';
import { isHomeserverUrl, requestUrl, type FetchFn } from '../gate';

/** The longest a request waits for the first sync: a start that never gets there still sends it. */
export const DEFERRED_REQUEST_LIMIT_MS = 15_000;

const DEFERRED: ReadonlyArray<{ method: string; path: RegExp }> = [
  { method: 'GET', path: /^\/_matrix\/client\/v3\/voip\/turnServer$/ },
  { method: 'GET', path: /^\/_matrix\/client\/v3\/capabilities$/ },
  { method: 'GET', path: /^\/_matrix\/client\/unstable\/org\.matrix\.msc4143\/rtc\/transports$/ },
  { method: 'PUT', path: /^\/_matrix\/client\/v3\/presence\/[^/]+\/status$/ },
  { method: 'GET', path: /^\/_matrix\/client\/v3\/room_keys\/version$/ },
  { method: 'POST', path: /^\/_matrix\/client\/v3\/user\/[^/]+\/filter$/ },
  { method: 'GET', path: /^\/_matrix\/client\/v3\/pushrules\/$/ },
];

/** Whether a request of `method` to `url` (on the homeserver at `baseUrl`) waits for the first sync. */
export function isDeferredAtStart(method: string, url: string, baseUrl: string): boolean {
  const base = stripTrailingSlashes(baseUrl);
  if (!isHomeserverUrl(url, base)) return false;
  let path: string;
  try {
    path = new URL(url).pathname.slice(new URL(base).pathname.replace(/\/$/, '').length);
  } catch {
    return false;
  }
  const upper = method.toUpperCase();
  return DEFERRED.some((entry) => entry.method === upper && entry.path.test(path));
}

export interface StartupHold {
  /** The client's fetch: deferred requests wait for `release`. */
  fetchFn: FetchFn;
  /** Lets every waiting request and all later ones go (once; later calls do nothing). */
  release: () => void;
  released: () => boolean;
}

function requestMethod(input: RequestInfo | URL, init?: RequestInit): string {
  return init?.method ?? (typeof Request !== 'undefined' && input instanceof Request ? input.method : 'GET');
}

/**
 * Wraps `fetchFn` so that the deferred start-up requests to `baseUrl` wait
 * until `release` (or `limitMs`, whichever comes first); a request aborted
 * while it waits fails as an aborted fetch does, without being sent, and so
 * does one still waiting when the session is being ended (`stopped`): its
 * token is gone, and the server's refusal would read as the end of a session.
 */
export function holdStartupRequests(
  fetchFn: FetchFn,
  baseUrl: string,
  {
    limitMs = DEFERRED_REQUEST_LIMIT_MS,
    setTimer = (run: () => void, ms: number) => setTimeout(run, ms),
    stopped = () => false,
  }: { limitMs?: number; setTimer?: (run: () => void, ms: number) => unknown; stopped?: () => boolean } = {},
): StartupHold {
  let open = false;
  let letGo: () => void = () => undefined;
  const gate = new Promise<void>((resolve) => (letGo = resolve));
  const release = () => {
    if (open) return;
    open = true;
    letGo();
  };
  setTimer(release, limitMs);
  const wrapped: FetchFn = async (input, init) => {
    if (!open && isDeferredAtStart(requestMethod(input, init), requestUrl(input), baseUrl)) {
      const signal = init?.signal ?? undefined;
      await new Promise<void>((resolve, reject) => {
        const aborted = () => reject(signal?.reason ?? new DOMException('The request was aborted', 'AbortError'));
        if (signal?.aborted) return aborted();
        signal?.addEventListener('abort', aborted, { once: true });
        void gate.then(() => {
          signal?.removeEventListener('abort', aborted);
          if (stopped()) reject(new DOMException('The session ended before the request was sent', 'AbortError'));
          else resolve();
        });
      });
    }
    return fetchFn(input, init);
  };
  return { fetchFn: wrapped, release, released: () => open };
}
