// The first sync of a new login, sent the moment the login answers: while the
// session is being stored, the messenger's route is drawn and the client is
// made, the server already computes that sync (most of a first login). The
// client's start takes the answer over (`takeFirstSyncOfLogin`); nothing of it
// is processed before the client and its crypto engine are ready.
import type { Session } from '../../session/session';
import { pageStorage } from '../../../shared/utils/pageStorage';
import { stripTrailingSlashes } from '../../../shared/utils/values';
import { createHomeserverFetch, type FetchFn } from '../gate';
import { SYNC_REQUEST_BUFFER_MS, type EarlySync } from './startupRequests';

type LoginSession = Pick<Session, 'accessToken' | 'userId' | 'deviceId' | 'baseUrl'>;

let sentAtLogin: { accessToken: string; sync: EarlySync } | null = null;
/** The homeserver and cache buster of the first sync whose CORS check was made ahead of the login's answer. */
let warmed: { baseUrl: string; cacheBuster: number } | null = null;

/**
 * What the warm-up sends in place of a token: never a real one. The server
 * refuses it, and the answer is dropped unread.
 */
export const PREFLIGHT_PLACEHOLDER_AUTHORIZATION = 'Bearer preflight-only';

/** The address of the first sync on `baseUrl` asking `query`. */
export function firstSyncUrl(baseUrl: string, query: Record<string, unknown>): string {
  const url = new URL(`${stripTrailingSlashes(baseUrl)}/_matrix/client/v3/sync`);
  for (const [key, value] of Object.entries(query)) url.searchParams.set(key, String(value));
  return url.href;
}
let preparing: Promise<void> | null = null;
/** The session whose start has already looked: a request sent after that would never be used. */
let startedWithout: string | null = null;

async function send(session: LoginSession, stored: Promise<unknown>, fetchFn: FetchFn, storage: Storage | null): Promise<void> {
  const { earlyFirstSyncQuery } = await import('./initClient');
  const query = await earlyFirstSyncQuery(session, storage);
  if (!query || startedWithout === session.accessToken) return;
  const abort = new AbortController();
  // The address whose CORS check the browser made while the login was on its way, when it is this one.
  const cacheBuster = warmed && warmed.baseUrl === stripTrailingSlashes(session.baseUrl) ? warmed.cacheBuster : Date.now();
  warmed = null;
  const sent = { ...query, _cacheBuster: cacheBuster };
  const url = firstSyncUrl(session.baseUrl, sent);
  // The same patience as the library's own first sync.
  const timer = setTimeout(() => abort.abort(), SYNC_REQUEST_BUFFER_MS);
  const answer = fetchFn(url, { headers: { Authorization: `Bearer ${session.accessToken}` }, signal: abort.signal })
    .then(async (response) => {
      // Any failure leaves the library to ask again itself, with its own handling of the error.
      if (!response.ok) throw new Error(`The first sync answered HTTP ${response.status}`);
      return (await response.json()) as unknown;
    })
    .finally(() => clearTimeout(timer));
  answer.catch(() => undefined);
  const entry = { accessToken: session.accessToken, sync: { query: sent, answer, abort } };
  sentAtLogin = entry;
  const drop = () => {
    if (sentAtLogin !== entry) return;
    sentAtLogin = null;
    abort.abort();
  };
  // A session that could not be stored starts nothing; an answer no start took is not kept.
  stored.catch(drop);
  setTimeout(drop, SYNC_REQUEST_BUFFER_MS);
}

/**
 * Sends the first sync of the session a login has just returned, unless the
 * start would not begin from nothing or the server's versions are unknown.
 * `stored` is the session's storing: when it fails the request is dropped.
 * Never fails.
 */
export function sendFirstSyncAtLogin(
  session: LoginSession,
  stored: Promise<unknown>,
  { fetchFn = createHomeserverFetch(session.baseUrl), storage = pageStorage() }: { fetchFn?: FetchFn; storage?: Storage | null } = {},
): Promise<void> {
  const run = send(session, stored, fetchFn, storage).catch(() => undefined);
  preparing = run;
  return run;
}

/** The first sync sent at the login of `session`, once (another session's is dropped); null when there is none. */
export async function takeFirstSyncOfLogin(session: Pick<Session, 'accessToken'>): Promise<EarlySync | null> {
  await preparing;
  preparing = null;
  const found = sentAtLogin;
  sentAtLogin = null;
  if (!found) {
    startedWithout = session.accessToken;
    return null;
  }
  if (found.accessToken !== session.accessToken) {
    found.sync.abort.abort();
    return null;
  }
  return found.sync;
}

/**
 * While a login to `baseUrl` is on its way: asks for the address its first
 * sync will have, with a placeholder in place of the token, so that the
 * browser makes (and keeps for a few seconds) the CORS check of that
 * address now; the real first sync then goes out without waiting for one.
 * The answer (the server's refusal) is dropped unread and reaches nothing of
 * the client. Only when the login would send that first sync (classic sync,
 * the server's versions known). Never fails.
 */
export async function warmFirstSyncPreflight(
  baseUrl: string,
  { fetchFn = (input: string, init: RequestInit) => globalThis.fetch(input, init), storage = pageStorage() }: { fetchFn?: (input: string, init: RequestInit) => Promise<unknown>; storage?: Storage | null } = {},
): Promise<void> {
  try {
    // A homeserver on the page's own origin needs no CORS check.
    if (typeof location !== 'undefined' && new URL(baseUrl).origin === location.origin) return;
    const { earlyFirstSyncQuery } = await import('./initClient');
    // A login makes a new device: its stores were never written, whichever account it is.
    const query = await earlyFirstSyncQuery({ userId: '', deviceId: '', baseUrl }, storage);
    if (!query) return;
    const cacheBuster = Date.now();
    warmed = { baseUrl: stripTrailingSlashes(baseUrl), cacheBuster };
    await fetchFn(firstSyncUrl(baseUrl, { ...query, _cacheBuster: cacheBuster }), { headers: { Authorization: PREFLIGHT_PLACEHOLDER_AUTHORIZATION } });
  } catch {
    // Only an optimisation: the real first sync makes its own check.
  }
}
