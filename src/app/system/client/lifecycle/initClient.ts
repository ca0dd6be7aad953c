// Turns a stored session into a prepared Matrix client: its stores, the
// request gate and token refresh, the crypto engine and the homeserver
// repairs. The sync loop is started separately (`startClient`).
import { IndexedDBCryptoStore, IndexedDBStore, MatrixScheduler, MemoryStore, createClient, type MatrixClient } from 'matrix-js-sdk';
import { VerificationMethod } from 'matrix-js-sdk/lib/types';
import { deleteDatabase } from '../../../shared/utils/databases';
import { installLazyLoadSelfMembershipFix, installMemberProfileFix, installRedactionRecovery, shareStateEventsWithTimeline } from '../../matrix';
import { hashId } from '../../observability/hashId';
import { setCorrelationUser } from '../../observability/reporting';
import { CRYPTO_ENGINE_DATABASES, CRYPTO_ENGINE_STORE_PREFIX, LEGACY_CRYPTO_STORE_NAME, cryptoCallbacks, ensureCryptoEngineReady } from '../../crypto';
import { loadPersistedTokenPairFresh, persistRotatedTokens, type Session } from '../../session/session';
import { createHomeserverFetch } from '../gate';
import { createTokenRefreshFunction, installTokenRefresh, type TokenPersistence } from '../refresh';
import { installLibraryLogFilter } from './libraryLogs';
import { sendRetryAlgorithm } from './sendRetry';
import { loadAnsweredVersions, loadStoredVersions } from '../serverInfo/storedVersions';
import type { ServerVersions } from '../serverInfo/serverInfo';
import { adoptEarlySync, firstSyncQuery, sendFirstSyncEarly, sendStartupRequestsEarly, syncWithoutWaitingForFilterUpload } from './startupRequests';
import { takeFirstSyncOfLogin } from './loginSync';
import { holdStartupRequests, type StartupHold } from './deferredRequests';
import { SYNC_START_OPTIONS, wantedPresence } from './startClient';
import { getSettings } from '../../state/settings/settings';
import { buildFeatureSupportMap } from 'matrix-js-sdk/lib/feature';
import { isTeardownStarted } from './logout';
import { syncStoreKind } from './slidingSyncRules';
import { sendFirstSlidingRequestEarly } from './slidingSync';
import { navigationStore } from '../../state/navigation/navigationStore';
import { isRefusedBy, readSlidingSyncSetting } from './slidingSyncSetting';

installLibraryLogFilter();

/** The library's sync store (the library prefixes the database name with its own). */
export const SYNC_STORE_NAME = 'web-sync-store';
export const MAX_CLIENT_LISTENERS = 50;
/** What the crypto engine says when its stores belong to another account or device. */
export const ACCOUNT_MISMATCH_MESSAGE = "account in the store doesn't match";

declare global {
  interface Window {
    /** The page's Matrix client, for diagnostics (read-only use). */
    __veyraClient?: MatrixClient;
  }
}

export function isAccountMismatchError(error: unknown): boolean {
  const message = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  return message.includes(ACCOUNT_MISMATCH_MESSAGE);
}

/** The slow steps of creating the client, for the splash to tell what a long start waits for. */
export type CreationStage = 'stores' | 'crypto';

export interface InitClientDeps {
  /** Told when a slow step begins. */
  onStage?: (stage: CreationStage) => void;
  indexedDB?: IDBFactory;
  localStorage?: Storage;
  /** Replaces the library's crypto start (tests). */
  startCrypto?: (client: MatrixClient) => Promise<void>;
  ensureCryptoEngineReady?: () => Promise<void>;
  deleteDatabase?: (name: string) => Promise<unknown>;
  tokens?: TokenPersistence;
  fetchFn?: typeof fetch;
  /** Sends the versions and push-rules requests while the client is prepared (default); tests without a server turn it off. */
  earlyRequests?: boolean;
  /** Runs the sync store in a worker made by this (null: on the page; default: the page's worker where workers exist). */
  syncStoreWorker?: (() => Worker) | null;
}

function defaultSyncStoreWorker(): (() => Worker) | undefined {
  if (typeof Worker === 'undefined') return undefined;
  return () => new Worker(new URL('./syncStore.worker.ts', import.meta.url), { type: 'module', name: 'veyra-sync-store' });
}

const sessionTokens: TokenPersistence = { loadPersistedTokenPairFresh, persistRotatedTokens };

/**
 * Which account and device the session's local stores (sync state and crypto)
 * belong to, hashed, written after every successful start. Stores of another
 * account must not be opened for this one: its rooms would show from the
 * cache, and the crypto engine reports them only after it has opened them,
 * leaving a connection open that keeps their deletion waiting until the
 * page's garbage collector closes it (half a minute and more).
 */
export const STORES_OWNER_KEY = 'veyra_web_stores_owner';

/** The sync store's database as the library names it. */
export const SYNC_STORE_DATABASE = `matrix-js-sdk:${SYNC_STORE_NAME}`;

export function storesOwner(userId: string, deviceId: string): string {
  return hashId(`${userId}|${deviceId}`);
}

type RemoveDatabase = (name: string) => Promise<unknown>;
type OwnerStorage = Pick<Storage, 'getItem' | 'setItem'>;

const deleteCryptoStores = (remove: RemoveDatabase) =>
  Promise.all([LEGACY_CRYPTO_STORE_NAME, ...CRYPTO_ENGINE_DATABASES].map((name) => remove(name)));

/** Deletes the sync and crypto stores when they were written for another account or device, before anything opens them. */
export async function dropStoresOfAnotherOwner(session: Pick<Session, 'userId' | 'deviceId'>, storage: OwnerStorage | null, remove: RemoveDatabase): Promise<void> {
  let previous: string | null = null;
  try {
    previous = storage?.getItem(STORES_OWNER_KEY) ?? null;
  } catch {
    // Storage unreadable: the crypto engine's own check remains.
  }
  if (!previous || previous === storesOwner(session.userId, session.deviceId)) return;
  console.warn('[ClientRoot] The local stores belong to another account or device; deleting them');
  await Promise.all([remove(SYNC_STORE_DATABASE), deleteCryptoStores(remove)]);
}

/** Whether the local stores were last written for this account and device (so may hold its sync state). */
export function storesOwnedBy(session: Pick<Session, 'userId' | 'deviceId'>, storage: OwnerStorage | null): boolean {
  try {
    return storage?.getItem(STORES_OWNER_KEY) === storesOwner(session.userId, session.deviceId);
  } catch {
    return true;
  }
}

export function recordStoresOwner(session: Pick<Session, 'userId' | 'deviceId'>, storage: OwnerStorage | null): void {
  try {
    storage?.setItem(STORES_OWNER_KEY, storesOwner(session.userId, session.deviceId));
  } catch {
    // Storage refused: the crypto engine's own check still catches a change of account.
  }
}

/**
 * Starts the crypto engine for the client's user and device. When the engine
 * finds stores of another account or device, they are deleted and the engine
 * is started once more.
 */
export async function startCryptoEngine(client: MatrixClient, start: (client: MatrixClient) => Promise<void>, remove: RemoveDatabase): Promise<void> {
  try {
    await start(client);
  } catch (error) {
    if (!isAccountMismatchError(error)) throw error;
    console.warn('[ClientRoot] The crypto stores belong to another account or device; deleting them and starting again');
    await deleteCryptoStores(remove);
    await start(client);
  }
}

/** The versions the messenger's own check found, in the library's shape. */
function libraryVersions(versions: ServerVersions | null): { versions: string[]; unstable_features: Record<string, boolean> } | null {
  return versions && { versions: versions.versions, unstable_features: versions.unstableFeatures };
}

/** The server's versions as this page knows them before asking: the login screen's answer, else the stored one. */
function knownVersions(baseUrl: string, storage: Storage | null) {
  return libraryVersions(loadAnsweredVersions(baseUrl) ?? loadStoredVersions(baseUrl, storage));
}

/**
 * The first sync a start of `session` can send before its client is ready,
 * or null: only on the classic sync, for a device whose stores were never
 * written (so the sync starts from nothing), with the server's versions known
 * (the filter depends on them).
 */
export async function earlyFirstSyncQuery(session: Pick<Session, 'userId' | 'deviceId' | 'baseUrl'>, storage: Storage | null): Promise<Record<string, unknown> | null> {
  const setting = readSlidingSyncSetting(storage);
  if (syncStoreKind(setting.enabled, isRefusedBy(setting, session.baseUrl)) === 'memory') return null;
  if (storesOwnedBy(session, storage)) return null;
  const versions = knownVersions(session.baseUrl, storage);
  if (!versions) return null;
  return firstSyncQuery(session.userId, await buildFeatureSupportMap(versions), {
    initialSyncLimit: SYNC_START_OPTIONS.initialSyncLimit ?? 20,
    lazyLoadMembers: SYNC_START_OPTIONS.lazyLoadMembers ?? false,
    presence: wantedPresence(getSettings().sharePresence),
  });
}

const startupHolds = new WeakMap<MatrixClient, StartupHold>();

/** Lets the start-up requests no first screen needs go out (after the first sync has been processed and painted). */
export function releaseStartupRequests(client: MatrixClient): void {
  startupHolds.get(client)?.release();
}

const startLibraryCrypto = (client: MatrixClient) => client.initRustCrypto({ cryptoDatabasePrefix: CRYPTO_ENGINE_STORE_PREFIX });

/** Creates and prepares the client for `session`; the client is published on `window.__veyraClient`. */
export async function initClient(session: Session, deps: InitClientDeps = {}): Promise<MatrixClient> {
  const idb = deps.indexedDB ?? globalThis.indexedDB;
  const localStorage = deps.localStorage ?? globalThis.localStorage;
  const remove = deps.deleteDatabase ?? ((name: string) => deleteDatabase(name, idb));
  await dropStoresOfAnotherOwner(session, localStorage, remove);

  // 1. Store handles.
  // Sliding sync keeps its state in memory; the classic cache stays untouched for the classic sync.
  const slidingSetting = readSlidingSyncSetting(localStorage);
  const memoryOnly = syncStoreKind(slidingSetting.enabled, isRefusedBy(slidingSetting, session.baseUrl)) === 'memory';
  const workerFactory = deps.syncStoreWorker === undefined ? defaultSyncStoreWorker() : (deps.syncStoreWorker ?? undefined);
  const store = memoryOnly ? new MemoryStore({ localStorage }) : new IndexedDBStore({ indexedDB: idb, localStorage, dbName: SYNC_STORE_NAME, workerFactory });
  const legacyCryptoStore = new IndexedDBCryptoStore(idb, LEGACY_CRYPTO_STORE_NAME);

  // 2. The client, with every request through the rate-limit gate; what no first screen needs waits for the first sync.
  const homeserverFetch = createHomeserverFetch(session.baseUrl, deps.fetchFn ? { fetchFn: deps.fetchFn } : {});
  const hold = deps.earlyRequests !== false ? holdStartupRequests(homeserverFetch, session.baseUrl, { stopped: isTeardownStarted }) : null;
  const client = createClient({
    baseUrl: session.baseUrl,
    userId: session.userId,
    deviceId: session.deviceId,
    accessToken: session.accessToken,
    refreshToken: session.refreshToken,
    store,
    cryptoStore: legacyCryptoStore,
    timelineSupport: true,
    fetchFn: hold?.fetchFn ?? homeserverFetch,
    cryptoCallbacks,
    verificationMethods: [VerificationMethod.Sas],
    useLivekitForGroupCalls: true,
    // Messages written while the server is unreachable wait in the queue instead of failing at once.
    scheduler: new MatrixScheduler(sendRetryAlgorithm),
  });
  client.setMaxListeners(MAX_CLIENT_LISTENERS);
  if (hold) startupHolds.set(client, hold);
  if (session.refreshToken) {
    installTokenRefresh(client, createTokenRefreshFunction(session.baseUrl, { tokens: deps.tokens ?? sessionTokens, stopped: isTeardownStarted }));
  }
  // The sync's first requests travel while the stores and the crypto engine load.
  syncWithoutWaitingForFilterUpload(client, isTeardownStarted);
  if (deps.earlyRequests !== false) sendStartupRequestsEarly(client, () => knownVersions(session.baseUrl, localStorage));
  const versions = knownVersions(session.baseUrl, localStorage);
  // A new device syncs from nothing: that sync needs nothing of the stores or the crypto engine to be asked.
  let earlySync: { cancel: () => void } | null = null;
  if (deps.earlyRequests !== false) {
    const sentAtLogin = await takeFirstSyncOfLogin(session);
    const query = sentAtLogin ? null : await earlyFirstSyncQuery(session, localStorage);
    if (sentAtLogin) earlySync = adoptEarlySync(client, sentAtLogin);
    else if (query) earlySync = sendFirstSyncEarly(client, query);
  }
  if (memoryOnly && deps.earlyRequests !== false) {
    sendFirstSlidingRequestEarly(client, { versions, openRoomId: navigationStore.getState().selectedRoomId });
  }

  try {
    // 3–5. The cached sync state loads while the crypto engine (usually compiled at boot) opens its store:
    // neither needs the other, and together they are most of a warm start.
    deps.onStage?.('stores');
    const crypto = (async () => {
      await (deps.ensureCryptoEngineReady ?? ensureCryptoEngineReady)();
      await startCryptoEngine(client, deps.startCrypto ?? startLibraryCrypto, remove);
    })();
    crypto.catch(() => undefined);
    await store.startup();
    deps.onStage?.('crypto');
    await crypto;
  } catch (error) {
    earlySync?.cancel();
    client.stopClient();
    throw error;
  }

  // 6. In this order.
  installLazyLoadSelfMembershipFix(client);
  installMemberProfileFix(client);
  installRedactionRecovery(client);
  shareStateEventsWithTimeline();
  // 7.
  setCorrelationUser(session.userId);
  recordStoresOwner(session, localStorage);
  // 8.
  if (typeof window !== 'undefined') window.__veyraClient = client;
  return client;
}
