// What the library asks the server before its first sync — the server's
// versions, the push rules, the sync filter — one after another once the sync
// begins. Each is a round trip (two with the browser's CORS check), and on a
// slow network they were most of a first login. Here they go out together as
// soon as the client exists, side by side with the crypto engine and the
// stores, and the first sync waits for none of them.
import { ClientEvent, EventType, Filter, Method, SetPresence, type IPushRules, type MatrixClient, type MatrixEvent } from 'matrix-js-sdk';
import { Feature, ServerSupport, buildFeatureSupportMap } from 'matrix-js-sdk/lib/feature';
import type { IServerVersions } from 'matrix-js-sdk/lib/client';

/** The name the library keeps the sync filter's id under for `userId`. */
export function syncFilterName(userId: string): string {
  return `FILTER_SYNC_${userId}`;
}

/**
 * What a sync sends as its filter: the uploaded filter's id when this device
 * has one, otherwise the filter itself — a sync may carry the definition in
 * place of an id, so a new login need not wait for the upload.
 */
export function syncFilterParam(storedFilterId: string | null | undefined, filter: Filter): { kind: 'stored' } | { kind: 'inline'; value: string } {
  if (storedFilterId) return { kind: 'stored' };
  return { kind: 'inline', value: JSON.stringify(filter.getDefinition()) };
}

type StartupClient = Pick<MatrixClient, 'getVersions' | 'getPushRules' | 'setPushRules' | 'http' | 'getOrCreateFilter' | 'createFilter' | 'store' | 'getUserId' | 'on' | 'off' | 'pushRules' | 'canSupport'>;

const NO_PUSH_RULES: IPushRules = { global: {} };

/** Which push rules a late answer of the early request leaves in place: none when the sync's account data brought them first. */
export function pushRulesAfterAnswer(answer: IPushRules, accountDataArrived: boolean): IPushRules | null {
  return accountDataArrived ? null : answer;
}

/**
 * Sends the versions and push-rules requests now, while the client is being
 * prepared, and lets the sync start without waiting for their answers:
 *  - versions: until the server answers this client, the library's start
 *    uses `knownVersions` (the unauthenticated check the messenger made, the
 *    same list) when there are any; the answer replaces them, and after a
 *    failure the library asks again as it always does;
 *  - push rules: every sync that starts from nothing (and every stored one)
 *    brings them in its account data, before its rooms, so the sync starts
 *    with what the client has; the request's answer applies when it comes,
 *    unless the account data was first (it is the newer).
 */
export function sendStartupRequestsEarly(client: StartupClient, knownVersions: () => IServerVersions | null = () => null): void {
  const fetchVersions = client.getVersions;
  const authed = fetchVersions.call(client);
  let versionsAnswered = false;
  const answered = () => {
    versionsAnswered = true;
    client.getVersions = fetchVersions;
  };
  authed.then(answered, answered);
  client.getVersions = async () => {
    const known = versionsAnswered ? null : knownVersions();
    if (!known) return fetchVersions.call(client);
    const support = await buildFeatureSupportMap(known);
    // The server's own answer, if it came meanwhile, has set what it supports.
    if (!versionsAnswered) client.canSupport = support;
    return known;
  };

  // The request itself: the library's own call would apply its answer whenever it comes.
  const early = client.http.authedRequest<IPushRules>(Method.Get, '/pushrules/');
  let accountDataArrived = false;
  const onAccountData = (event: MatrixEvent) => {
    if (event.getType() === EventType.PushRules) accountDataArrived = true;
  };
  client.on(ClientEvent.AccountData, onAccountData);
  early
    .then(
      (answer) => {
        const rules = pushRulesAfterAnswer(answer, accountDataArrived);
        if (rules) client.setPushRules(rules);
      },
      () => undefined,
    )
    .finally(() => client.off(ClientEvent.AccountData, onAccountData));
  const fetchPushRules = client.getPushRules;
  client.getPushRules = () => {
    client.getPushRules = fetchPushRules;
    return Promise.resolve(client.pushRules ?? NO_PUSH_RULES);
  };
}

/**
 * A device without an uploaded sync filter syncs with the filter inline while
 * the upload goes on behind it; the next start uses the uploaded one (its id
 * is kept unless a logout began meanwhile: nothing is written after the wipe).
 * Other filters (left rooms, thread lists) are left as the library makes them.
 */
export function syncWithoutWaitingForFilterUpload(client: StartupClient, stopped: () => boolean = () => false): void {
  const getOrCreateFilter = client.getOrCreateFilter.bind(client);
  client.getOrCreateFilter = (name: string, filter: Filter) => {
    const userId = client.getUserId();
    if (!userId || name !== syncFilterName(userId)) return getOrCreateFilter(name, filter);
    const param = syncFilterParam(client.store.getFilterIdByName(name), filter);
    if (param.kind === 'stored') return getOrCreateFilter(name, filter);
    // A failed upload only means the next start uploads it.
    client.createFilter(filter.getDefinition()).then(
      (created) => {
        if (created.filterId && !stopped()) client.store.setFilterIdByName(name, created.filterId);
      },
      () => undefined,
    );
    return Promise.resolve(param.value);
  };
}

/** What the library waits beyond a sync's own time-out before it gives up on the request. */
export const SYNC_REQUEST_BUFFER_MS = 80_000;

export interface FirstSyncOptions {
  initialSyncLimit: number;
  lazyLoadMembers: boolean;
  /** The presence the sync is to carry. */
  presence: SetPresence;
}

/**
 * The query the library sends as its first sync from nothing for `userId`, on
 * a server that supports `support` (built from its versions): the filter is
 * built by the same steps, so its text is the same.
 */
export function firstSyncQuery(userId: string, support: Map<Feature, ServerSupport>, opts: FirstSyncOptions): Record<string, unknown> {
  const defaultFilter = () => {
    const filter = new Filter(userId);
    if (support.get(Feature.ThreadUnreadNotifications) !== ServerSupport.Unsupported) filter.setUnreadThreadNotifications(true);
    return filter;
  };
  const filter = defaultFilter();
  if (opts.lazyLoadMembers) filter.setLazyLoadMembers(true);
  const initial = defaultFilter();
  initial.setDefinition(filter.getDefinition());
  initial.setTimelineLimit(opts.initialSyncLimit);
  return { filter: JSON.stringify(initial.getDefinition()), timeout: 0, 'org.matrix.msc4222.use_state_after': true, set_presence: opts.presence };
}

/**
 * Whether two sync queries ask the same: the cache buster aside, and a sync
 * without a presence marks the user online as one that asks for it.
 */
export function sameSyncQuery(a: Record<string, unknown> | undefined, b: Record<string, unknown> | undefined): boolean {
  const normal = (query: Record<string, unknown> | undefined) =>
    JSON.stringify(
      Object.entries({ set_presence: SetPresence.Online, ...query })
        .filter(([key, value]) => key !== '_cacheBuster' && value !== undefined)
        .map(([key, value]) => [key, String(value)])
        .sort(([x], [y]) => (x < y ? -1 : x > y ? 1 : 0)),
    );
  return normal(a) === normal(b);
}

const isAbort = (error: unknown) => error instanceof Error && error.name === 'AbortError';

type AuthedRequest = MatrixClient['http']['authedRequest'];

/** A first sync sent ahead of the library's: what it asked, its answer to come, and how to drop it. */
export interface EarlySync {
  query: Record<string, unknown>;
  answer: Promise<unknown>;
  abort: AbortController;
}

/** Sends `query` as a sync through the client's own request method (its gate, token and error handling). */
export function requestSyncEarly(client: Pick<MatrixClient, 'http'>, query: Record<string, unknown>): EarlySync {
  const abort = new AbortController();
  const sent = { ...query, _cacheBuster: Date.now() };
  const answer = client.http.authedRequest(Method.Get, '/sync', sent as unknown as Record<string, string>, undefined, { localTimeoutMs: SYNC_REQUEST_BUFFER_MS, abortSignal: abort.signal });
  answer.catch(() => undefined);
  return { query: sent, answer, abort };
}

/**
 * Hands `early` (the first sync of a new login, sent while the stores and the
 * crypto engine get ready, or even while the session was being stored) to the
 * library: its first sync request takes this answer when it asks exactly the
 * same and otherwise goes out as usual. The answer waits unprocessed until
 * then, so nothing reaches the client before its crypto engine runs. A failed
 * early request is sent again at once by the library's own call. `cancel`
 * drops it (a start that failed).
 */
export function adoptEarlySync(client: Pick<MatrixClient, 'http'>, early: EarlySync): { cancel: () => void } {
  const http = client.http;
  const original: AuthedRequest = http.authedRequest;
  let waiting = true;
  const restore = () => {
    waiting = false;
    if (http.authedRequest === intercept) http.authedRequest = original;
  };
  const intercept = ((method: Method, path: string, queryParams?: Record<string, unknown>, body?: unknown, opts?: { abortSignal?: AbortSignal }) => {
    const own = () => (original as (...args: unknown[]) => Promise<unknown>).call(http, method, path, queryParams, body, opts);
    if (!waiting || method !== Method.Get || path !== '/sync') return own();
    restore();
    if (!sameSyncQuery(early.query, queryParams)) {
      early.abort.abort();
      return own();
    }
    const signal = opts?.abortSignal;
    if (signal?.aborted) early.abort.abort();
    signal?.addEventListener('abort', () => early.abort.abort(), { once: true });
    return early.answer.catch((error: unknown) => {
      if (signal?.aborted || isAbort(error)) throw error;
      return own();
    });
  }) as AuthedRequest;
  http.authedRequest = intercept;
  return {
    cancel: () => {
      if (!waiting) return;
      restore();
      early.abort.abort();
    },
  };
}

/** Sends the first sync of a new login now and hands it to the library's first sync (see `adoptEarlySync`). */
export function sendFirstSyncEarly(client: Pick<MatrixClient, 'http'>, query: Record<string, unknown>): { cancel: () => void } {
  return adoptEarlySync(client, requestSyncEarly(client, query));
}
