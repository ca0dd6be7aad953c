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
let preparing: Promise<void> | null = null;
/** The session whose start has already looked: a request sent after that would never be used. */
let startedWithout: string | null = null;

async function send(session: LoginSession, stored: Promise<unknown>, fetchFn: FetchFn, storage: Storage | null): Promise<void> {
  const { earlyFirstSyncQuery } = await import('./initClient');
  const query = await earlyFirstSyncQuery(session, storage);
  if (!query || startedWithout === session.accessToken) return;
  const abort = new AbortController();
  const sent = { ...query, _cacheBuster: Date.now() };
  const url = new URL(`${stripTrailingSlashes(session.baseUrl)}/_matrix/client/v3/sync`);
  for (const [key, value] of Object.entries(sent)) url.searchParams.set(key, String(value));
  // The same patience as the library's own first sync.
  const timer = setTimeout(() => abort.abort(), SYNC_REQUEST_BUFFER_MS);
  const answer = fetchFn(url.href, { headers: { Authorization: `Bearer ${session.accessToken}` }, signal: abort.signal })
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
