// Where the anonymous browser lives and what it starts with.
import { ENDPOINTS } from '../../shared/config/endpoints';
import { stripTrailingSlashes } from '../../shared/utils/values';

/** The browser service (build-time setting VEYRA_ANON_BROWSER_URL), without a trailing slash. */
export const ANON_BROWSER_URL = stripTrailingSlashes(ENDPOINTS.ANON_BROWSER_URL);
/** Requests to the service give up after this long. */
export const ANON_BROWSER_TIMEOUT_MS = 20_000;
/** The render node's default viewport; used when the stage has no size yet. */
export const DEFAULT_VIEWPORT = Object.freeze({ width: 1280, height: 720 });
/** Stage size changes are sent this long after they settle. */
export const RESIZE_DEBOUNCE_MS = 200;
/** The country list stays fresh this long. */
export const COUNTRIES_FRESH_MS = 300_000;

/** The search engine: its start page, and its query address (the text goes into "q"). */
export interface SearchEngine {
  readonly startPage: string;
  readonly queryUrl: string;
  readonly queryKey: string;
}

export const SEARCH_ENGINE: SearchEngine = Object.freeze({
  startPage: 'https://duckduckgo.com/',
  queryUrl: 'https://duckduckgo.com/',
  queryKey: 'q',
});
