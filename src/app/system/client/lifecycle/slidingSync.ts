// Runs the client on simplified sliding sync: the first screen of the chat
// list comes in one small answer, the list's range then grows until every
// room is known (folders, archive and search read all rooms), and the room
// shown open is subscribed with a real timeline. A server that answers the
// first request as unknown gets the classic sync instead, without the user
// seeing a failure.
import { SyncState, type IStartClientOpts, type MatrixClient } from 'matrix-js-sdk';
import { SlidingSync, SlidingSyncEvent, SlidingSyncState, type MSC3575SlidingSyncRequest, type MSC3575SlidingSyncResponse } from 'matrix-js-sdk/lib/sliding-sync';
import { SyncApi, type SyncApiOptions } from 'matrix-js-sdk/lib/sync';
import type { IStoredClientOpts } from 'matrix-js-sdk/lib/client';
import { createLogger } from '../../observability/logger';
import {
  INVITES_LIST,
  ROOMS_LIST,
  SLIDING_SYNC_TIMEOUT_MS,
  chooseSyncMode,
  firstSlidingRequest,
  initialLists,
  isSlidingSyncUnsupported,
  nextRangeEnd,
  openRoomSubscription,
  openRoomSubscriptions,
  sameSlidingRequest,
  type AdvertisedFeatures,
} from './slidingSyncRules';
import { takeSlidingRequestFromBoot, type EarlySlidingRequest } from './slidingSyncEarly';

const log = createLogger('SlidingSync');

/** The room shown open, as the messenger's navigation knows it. */
export interface OpenRoomSource {
  get(): string | null;
  subscribe(listener: (roomId: string | null) => void): () => void;
}

/** The library's sync machinery, which it keeps to itself. */
interface ClientSyncInternals {
  syncApi?: unknown;
  clientOpts?: IStoredClientOpts;
  buildSyncApiOptions(): SyncApiOptions;
  slidingSync: MatrixClient['slidingSync'];
}

export interface SlidingSyncRun {
  slidingSync: SlidingSync;
  /** Resolves with the mode that ended up running once the first answer (or refusal) is in. */
  settled: Promise<'sliding' | 'classic'>;
}

export interface StartSlidingSyncOptions {
  openRoom?: OpenRoomSource;
  /** The server refused sliding sync; told before the classic sync starts. */
  onRefused?: () => void;
}

const earlyRequests = new WeakMap<MatrixClient, EarlySlidingRequest>();

/**
 * Makes sure the first sliding request is on its way before the client
 * starts: the one sent when the page booted with this client's session, or
 * else one sent now, while the crypto engine and the rest of the client get
 * ready. The server's answer (on a large account most of a warm start) is
 * computed meanwhile. The library's first request takes this answer when it
 * asks exactly the same; otherwise it goes out as usual. The answer waits
 * unprocessed until then, so nothing reaches the client before its crypto
 * engine runs.
 */
export function sendFirstSlidingRequestEarly(client: MatrixClient, { versions, openRoomId }: { versions: AdvertisedFeatures; openRoomId: string | null }): void {
  const fromBoot = takeSlidingRequestFromBoot({ baseUrl: client.baseUrl, userId: client.getUserId() ?? '', deviceId: client.getDeviceId() ?? '', accessToken: client.getAccessToken() ?? '' });
  if (fromBoot) {
    earlyRequests.set(client, fromBoot);
    return;
  }
  // The start asks the classic sync of a server whose stored versions lack sliding sync.
  if (chooseSyncMode({ enabled: true, refused: false, versions }) !== 'sliding') return;
  const body = firstSlidingRequest(openRoomId, SLIDING_SYNC_TIMEOUT_MS);
  const abort = new AbortController();
  // The library's request method strips the query parameters off the body it gets: it gets a copy.
  const answer = client.slidingSync(structuredClone(body), client.baseUrl, abort.signal);
  answer.catch(() => undefined);
  earlyRequests.set(client, { body, answer, abort });
}

/**
 * The early answer for the library's first request `req`, or null when there
 * is none or it does not fit (another request, or a failure other than the
 * server refusing sliding sync: the library's own request then tries again
 * at once rather than after its pause). Used once.
 */
async function takeEarlyAnswer(client: MatrixClient, req: MSC3575SlidingSyncRequest, signal?: AbortSignal): Promise<MSC3575SlidingSyncResponse | null> {
  const early = earlyRequests.get(client);
  if (!early) return null;
  earlyRequests.delete(client);
  if (!sameSlidingRequest(early.body, req)) {
    early.abort.abort();
    return null;
  }
  const aborted = new Promise<never>((_, reject) => {
    if (signal?.aborted) reject(abortError());
    signal?.addEventListener('abort', () => reject(abortError()), { once: true });
  });
  aborted.catch(() => undefined);
  try {
    return (await Promise.race([early.answer, aborted])) as MSC3575SlidingSyncResponse;
  } catch (error) {
    // The start moved on (another open room, a stop): its next request goes out by itself.
    if (signal?.aborted) {
      early.abort.abort();
      throw error;
    }
    // A refusal is the start's refusal; after any other failure the start's own request tries at once.
    if (isSlidingSyncUnsupported(error)) throw error;
    return null;
  }
}

/** Clients whose sliding sync has had an answer: they hold a sync position although their store keeps no token. */
const answeredClients = new WeakSet<MatrixClient>();

/**
 * Whether the client has synced with the server (or started from the stored
 * state): the classic sync keeps its position in the store, sliding sync in
 * its connection.
 */
export function hasSyncPosition(client: MatrixClient): boolean {
  return Boolean(client.store.getSyncToken()) || answeredClients.has(client);
}

const isAbort = (error: unknown) => error instanceof Error && error.name === 'AbortError';
const hasHttpStatus = (error: unknown) => typeof (error as { httpStatus?: unknown } | null)?.httpStatus === 'number';

/** The sliding loop's own state report (the library keeps it private). */
function reportSyncState(syncApi: unknown, state: SyncState, error: unknown): void {
  const api = syncApi as { updateSyncState?: (state: SyncState, data: { error: unknown }) => void } | undefined;
  api?.updateSyncState?.(state, { error });
}

const abortError = (message = 'sliding request aborted') => Object.assign(new Error(message), { name: 'AbortError' });

/**
 * Starts `client` on sliding sync with `opts` (the classic options, which
 * also serve the fallback). Resolves once the sync loop is started.
 */
export async function startSlidingSync(client: MatrixClient, opts: IStartClientOpts, { openRoom, onRefused }: StartSlidingSyncOptions = {}): Promise<SlidingSyncRun> {
  const internals = client as unknown as ClientSyncInternals;
  const slidingSync = new SlidingSync(client.baseUrl, initialLists(), openRoomSubscription(), client, SLIDING_SYNC_TIMEOUT_MS);
  slidingSync.modifyRoomSubscriptions(openRoomSubscriptions(openRoom?.get()));

  let settle: (mode: 'sliding' | 'classic') => void = () => undefined;
  const settled = new Promise<'sliding' | 'classic'>((resolve) => (settle = resolve));
  let unsubscribeOpenRoom: () => void = () => undefined;

  // The first request decides: an answer keeps sliding sync; "unknown endpoint" switches to the classic sync.
  const request = internals.slidingSync.bind(client);
  let answered = false;
  let replaced = false;
  internals.slidingSync = async (...args) => {
    if (replaced) throw abortError('sliding sync replaced by the classic sync');
    try {
      const answer = (!answered && (await takeEarlyAnswer(client, args[0], args[2]))) || (await request(...args));
      if (!answered) {
        answered = true;
        answeredClients.add(client);
        settle('sliding');
      }
      return answer;
    } catch (error) {
      // The library reports only failures with an HTTP status; a server out of reach must show as well.
      if (!isAbort(error) && !hasHttpStatus(error) && client.clientRunning) reportSyncState(internals.syncApi, SyncState.Reconnecting, error);
      if (answered || !isSlidingSyncUnsupported(error)) throw error;
      replaced = true;
      internals.slidingSync = request;
      unsubscribeOpenRoom();
      // Stops the loop before the library reports the failure as a sync error.
      slidingSync.stop();
      log.info('The homeserver does not serve sliding sync; using the classic sync');
      onRefused?.();
      startClassicSync(client, opts);
      settle('classic');
      throw abortError('sliding sync replaced by the classic sync');
    }
  };

  slidingSync.on(SlidingSyncEvent.Lifecycle, (state: SlidingSyncState, response: MSC3575SlidingSyncResponse | null) => {
    if (state !== SlidingSyncState.Complete || !response) return;
    for (const key of [ROOMS_LIST, INVITES_LIST]) growList(slidingSync, key);
  });

  if (openRoom) {
    unsubscribeOpenRoom = openRoom.subscribe((roomId) => {
      if (!client.clientRunning || replaced) return;
      slidingSync.modifyRoomSubscriptions(openRoomSubscriptions(roomId));
    });
  }

  await client.startClient({ ...opts, slidingSync });
  return { slidingSync, settled };
}

/** Widens `key`'s range after an answer, until it covers every room the server counted. */
function growList(slidingSync: SlidingSync, key: string): void {
  const count = slidingSync.getListData(key)?.joinedCount ?? 0;
  const ranges = slidingSync.getListParams(key)?.ranges ?? [];
  const end = ranges.length ? Math.max(...ranges.map((range) => range[1] ?? 0)) : -1;
  const next = nextRangeEnd(end, count);
  if (next !== null) slidingSync.setListRanges(key, [[0, next]]);
}

/** Replaces the stopped sliding loop by the classic sync, the way the library's own start makes it. */
export function startClassicSync(client: MatrixClient, opts: IStartClientOpts): void {
  const internals = client as unknown as ClientSyncInternals;
  const classicOpts: IStoredClientOpts = { ...opts };
  delete classicOpts.slidingSync;
  (internals.syncApi as { stop(): void } | undefined)?.stop();
  internals.clientOpts = classicOpts;
  const syncApi = new SyncApi(client, classicOpts, internals.buildSyncApiOptions());
  internals.syncApi = syncApi;
  syncApi.sync().catch((error: unknown) => log.info('Classic sync start aborted:', error));
}
