// Runs the client on simplified sliding sync: the first screen of the chat
// list comes in one small answer, the list's range then grows until every
// room is known (folders, archive and search read all rooms), and the room
// shown open is subscribed with a real timeline. A server that answers the
// first request as unknown gets the classic sync instead, without the user
// seeing a failure.
import { SyncState, type IStartClientOpts, type MatrixClient } from 'matrix-js-sdk';
import { SlidingSync, SlidingSyncEvent, SlidingSyncState, type MSC3575SlidingSyncResponse } from 'matrix-js-sdk/lib/sliding-sync';
import { SyncApi, type SyncApiOptions } from 'matrix-js-sdk/lib/sync';
import type { IStoredClientOpts } from 'matrix-js-sdk/lib/client';
import { createLogger } from '../../observability/logger';
import {
  INVITES_LIST,
  ROOMS_LIST,
  SLIDING_SYNC_TIMEOUT_MS,
  initialLists,
  isSlidingSyncUnsupported,
  nextRangeEnd,
  openRoomSubscription,
  openRoomSubscriptions,
} from './slidingSyncRules';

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

const abortError = () => Object.assign(new Error('sliding sync replaced by the classic sync'), { name: 'AbortError' });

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
    if (replaced) throw abortError();
    try {
      const answer = await request(...args);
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
      throw abortError();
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
