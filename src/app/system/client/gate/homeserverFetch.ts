import { stripTrailingSlashes } from '../../../shared/utils/values';
import { getPageRateLimitGate, type RateLimitGate, type RateLimitHints } from './rateLimitGate';
import { isInitialSyncUrl, observeInitialSync } from '../lifecycle/initialSyncProgress';

export type FetchFn = typeof globalThis.fetch;

export interface HomeserverFetchOptions {
  /** Defaults to the page-wide gate. */
  gate?: RateLimitGate;
  /** Defaults to the web view's fetch, looked up at call time. */
  fetchFn?: FetchFn;
}

/** The address a fetch call asks for, whichever form its input takes. */
export function requestUrl(input: RequestInfo | URL): string {
  if (typeof input === 'string') return input;
  if (input instanceof URL) return input.href;
  return input.url;
}

/**
 * True when `url` addresses the homeserver at `base`. The base must end at a
 * path boundary, so "https://hs.example" does not claim "https://hs.example.org".
 */
export function isHomeserverUrl(url: string, base: string): boolean {
  if (base === '' || !url.startsWith(base)) return false;
  const next = url.charAt(base.length);
  return next === '' || next === '/' || next === '?' || next === '#';
}

async function readHints(response: Response): Promise<RateLimitHints> {
  let retryAfterMs: unknown;
  try {
    const body: unknown = await response.clone().json();
    if (body && typeof body === 'object') retryAfterMs = (body as Record<string, unknown>).retry_after_ms;
  } catch {
    // Not JSON: fall back to the header or the default wait.
  }
  return { retryAfterMs, retryAfterHeader: response.headers.get('Retry-After') };
}

/**
 * A fetch bound to the homeserver at `baseUrl`, for the Matrix client
 * library's `fetchFn`. Homeserver requests wait while a rate-limit window is
 * open; requests to other hosts pass untouched and are not observed. Answers,
 * 429s included, reach the caller unchanged.
 */
export function createHomeserverFetch(baseUrl: string, options: HomeserverFetchOptions = {}): FetchFn {
  const base = stripTrailingSlashes(baseUrl);
  const gate = options.gate ?? getPageRateLimitGate();
  const send: FetchFn = (input, init) => (options.fetchFn ?? globalThis.fetch)(input, init);

  return async (input, init) => {
    if (!isHomeserverUrl(requestUrl(input), base)) return send(input, init);

    const signal = init?.signal ?? (input instanceof Request ? input.signal : undefined);
    await gate.waitUntilOpen(signal ?? undefined);

    let response = await send(input, init);
    if (isInitialSyncUrl(requestUrl(input))) response = observeInitialSync(response);
    if (response.status === 429) {
      gate.recordRateLimited(await readHints(response));
    } else if (response.status >= 200 && response.status <= 299) {
      gate.recordSuccess();
    }
    return response;
  };
}
