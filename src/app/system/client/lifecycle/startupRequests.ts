// What the library asks the server before its first sync — the server's
// versions, the push rules, the sync filter — one after another once the sync
// begins. Each is a round trip (two with the browser's CORS check), and on a
// slow network they were most of a first login. Here they go out together as
// soon as the client exists, side by side with the crypto engine and the
// stores, and the first sync waits for none of them.
import { ClientEvent, EventType, Method, type Filter, type IPushRules, type MatrixClient, type MatrixEvent } from 'matrix-js-sdk';
import { buildFeatureSupportMap } from 'matrix-js-sdk/lib/feature';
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
