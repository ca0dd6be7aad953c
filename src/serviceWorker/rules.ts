// Rules of the service worker, shared by the worker (worker.ts) and the page
// (serviceWorkerPolicy.ts). Pure functions only: the worker bundle is built
// from these without the rest of the client.

/** The page asks the waiting worker to take over. */
export const SKIP_WAITING = 'SKIP_WAITING';
export const GET_VERSION = 'GET_VERSION';
/** worker → page: the token for a media request. */
export const TOKEN_REQUEST = 'token';

export const TOKEN_ASKS = 4;
export const TOKEN_ASK_INTERVAL_MS = 400;
export const TOKEN_ANSWER_TIMEOUT_MS = 5000;

const MEDIA_PATHS = ['/_matrix/client/v1/media/download', '/_matrix/client/v1/media/thumbnail'];

/** Script bundles and compiled modules: never touched. */
export function isBundleRequest(url: URL): boolean {
  const path = url.pathname;
  return (
    path.endsWith('.wasm') ||
    path.endsWith('.mjs') ||
    path.includes('wasm_bg') ||
    path.includes('matrix_sdk_crypto') ||
    path.startsWith('/assets/') ||
    url.search.includes('.wasm')
  );
}

/** What the worker does with a request: "media" requests may get the token, everything else goes out untouched. */
export function requestKind(method: string, rawUrl: string): 'media' | 'network' {
  if (method !== 'GET') return 'network';
  let url: URL;
  try {
    url = new URL(rawUrl);
  } catch {
    return 'network';
  }
  if (isBundleRequest(url)) return 'network';
  return MEDIA_PATHS.some((path) => rawUrl.includes(path)) ? 'media' : 'network';
}

/**
 * Whether the session's token may go with a request: only to the session's
 * own homeserver (same origin, under its base path) and only for its media
 * download and thumbnail endpoints, never to any other address that merely
 * mentions them.
 */
export function tokenMayBeSent(rawUrl: string, homeserverBase: string | null | undefined): boolean {
  if (!homeserverBase) return false;
  let url: URL;
  let base: URL;
  try {
    url = new URL(rawUrl);
    base = new URL(homeserverBase);
  } catch {
    return false;
  }
  if (url.origin !== base.origin || (url.protocol !== 'https:' && url.protocol !== 'http:')) return false;
  const prefix = base.pathname.replace(/\/+$/, '');
  return MEDIA_PATHS.some((path) => url.pathname.startsWith(`${prefix}${path}/`));
}

/** The page's answer to a token request. */
export interface TokenAnswer {
  responseKey: string;
  token?: string;
  /** The session's homeserver base URL, so the worker can tell whose media a request is. */
  homeserver?: string;
}

/** Reads a page message as a token answer, or null. */
export function readTokenAnswer(data: unknown): TokenAnswer | null {
  if (typeof data !== 'object' || data === null) return null;
  const { responseKey, token, homeserver } = data as Record<string, unknown>;
  if (typeof responseKey !== 'string') return null;
  return {
    responseKey,
    ...(typeof token === 'string' && token !== '' ? { token } : {}),
    ...(typeof homeserver === 'string' && homeserver !== '' ? { homeserver } : {}),
  };
}

/** A worker's message to the page asking for the token, or null. */
export function readTokenRequest(data: unknown): { responseKey: string } | null {
  if (typeof data !== 'object' || data === null) return null;
  const { type, responseKey } = data as Record<string, unknown>;
  return type === TOKEN_REQUEST && typeof responseKey === 'string' ? { responseKey } : null;
}

/**
 * The page answers only its own controlling worker: a message from any other
 * worker (one still installing, or of another scope) gets nothing.
 */
export function isFromController(source: unknown, controller: unknown): boolean {
  return source !== null && source !== undefined && source === controller;
}
