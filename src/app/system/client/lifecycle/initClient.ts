// Turns a stored session into a prepared Matrix client: its stores, the
// request gate and token refresh, the crypto engine and the homeserver
// repairs. The sync loop is started separately (`startClient`).
import { IndexedDBCryptoStore, IndexedDBStore, createClient, type MatrixClient } from 'matrix-js-sdk';
import { VerificationMethod } from 'matrix-js-sdk/lib/types';
import { installLazyLoadSelfMembershipFix, installMemberProfileFix, installRedactionRecovery } from '../../matrix';
import { hashId } from '../../observability/hashId';
import { setCorrelationUser } from '../../observability/reporting';
import { CRYPTO_ENGINE_DATABASES, CRYPTO_ENGINE_STORE_PREFIX, LEGACY_CRYPTO_STORE_NAME, cryptoCallbacks, ensureCryptoEngineReady } from '../../crypto';
import { loadPersistedTokenPairFresh, persistRotatedTokens, type Session } from '../../session/session';
import { createHomeserverFetch } from '../gate';
import { createTokenRefreshFunction, installTokenRefresh, type TokenPersistence } from '../refresh';
import { deleteDatabase } from './databases';
import { installLibraryLogFilter } from './libraryLogs';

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

export interface InitClientDeps {
  indexedDB?: IDBFactory;
  localStorage?: Storage;
  /** Replaces the library's crypto start (tests). */
  startCrypto?: (client: MatrixClient) => Promise<void>;
  ensureCryptoEngineReady?: () => Promise<void>;
  deleteDatabase?: (name: string) => Promise<unknown>;
  tokens?: TokenPersistence;
  fetchFn?: typeof fetch;
}

const sessionTokens: TokenPersistence = { loadPersistedTokenPairFresh, persistRotatedTokens };

/**
 * Which account and device the crypto engine's stores belong to (hashed),
 * written after every successful start. The engine reports stores of another
 * account only after it has opened them, and the connection its failed start
 * leaves open keeps their deletion waiting until the page's garbage collector
 * closes it (half a minute and more). Knowing the owner beforehand lets a
 * changed account delete the stores before anything opens them.
 */
export const CRYPTO_STORE_OWNER_KEY = 'veyra_web_crypto_store_owner';

export function cryptoStoreOwner(userId: string, deviceId: string): string {
  return hashId(`${userId}|${deviceId}`);
}

export interface CryptoStartDeps {
  start: (client: MatrixClient) => Promise<void>;
  remove: (name: string) => Promise<unknown>;
  /** Where the owner of the stores is kept; none skips the early check. */
  storage?: Pick<Storage, 'getItem' | 'setItem'> | null;
}

const deleteCryptoStores = (remove: CryptoStartDeps['remove']) =>
  Promise.all([LEGACY_CRYPTO_STORE_NAME, ...CRYPTO_ENGINE_DATABASES].map((name) => remove(name)));

/**
 * Starts the crypto engine for the client's user and device. Stores left by
 * another account or device are deleted and the engine is started once more.
 */
export async function startCryptoEngine(client: MatrixClient, { start, remove, storage }: CryptoStartDeps): Promise<void> {
  const owner = cryptoStoreOwner(client.getSafeUserId(), client.getDeviceId() ?? '');
  const previousOwner = storage?.getItem(CRYPTO_STORE_OWNER_KEY);
  if (previousOwner && previousOwner !== owner) {
    console.warn('[ClientRoot] The crypto stores belong to another account or device; deleting them');
    await deleteCryptoStores(remove);
  }
  try {
    await start(client);
  } catch (error) {
    if (!isAccountMismatchError(error)) throw error;
    console.warn('[ClientRoot] The crypto stores belong to another account or device; deleting them and starting again');
    await deleteCryptoStores(remove);
    await start(client);
  }
  try {
    storage?.setItem(CRYPTO_STORE_OWNER_KEY, owner);
  } catch {
    // Storage refused: the engine's own check still catches a change of account.
  }
}

const startLibraryCrypto = (client: MatrixClient) => client.initRustCrypto({ cryptoDatabasePrefix: CRYPTO_ENGINE_STORE_PREFIX });

/** Creates and prepares the client for `session`; the client is published on `window.__veyraClient`. */
export async function initClient(session: Session, deps: InitClientDeps = {}): Promise<MatrixClient> {
  const idb = deps.indexedDB ?? globalThis.indexedDB;

  // 1. Store handles.
  const store = new IndexedDBStore({ indexedDB: idb, localStorage: deps.localStorage ?? globalThis.localStorage, dbName: SYNC_STORE_NAME });
  const legacyCryptoStore = new IndexedDBCryptoStore(idb, LEGACY_CRYPTO_STORE_NAME);

  // 2. The client, with every request through the rate-limit gate.
  const client = createClient({
    baseUrl: session.baseUrl,
    userId: session.userId,
    deviceId: session.deviceId,
    accessToken: session.accessToken,
    refreshToken: session.refreshToken,
    store,
    cryptoStore: legacyCryptoStore,
    timelineSupport: true,
    fetchFn: createHomeserverFetch(session.baseUrl, deps.fetchFn ? { fetchFn: deps.fetchFn } : {}),
    cryptoCallbacks,
    verificationMethods: [VerificationMethod.Sas],
    useLivekitForGroupCalls: true,
  });
  client.setMaxListeners(MAX_CLIENT_LISTENERS);
  if (session.refreshToken) {
    installTokenRefresh(client, createTokenRefreshFunction(session.baseUrl, { tokens: deps.tokens ?? sessionTokens }));
  }

  try {
    // 3. Cached sync state.
    await store.startup();
    // 4. Usually already compiled at boot.
    await (deps.ensureCryptoEngineReady ?? ensureCryptoEngineReady)();
    // 5.
    await startCryptoEngine(client, {
      start: deps.startCrypto ?? startLibraryCrypto,
      remove: deps.deleteDatabase ?? ((name) => deleteDatabase(name, idb)),
      storage: deps.localStorage ?? globalThis.localStorage,
    });
  } catch (error) {
    client.stopClient();
    throw error;
  }

  // 6. In this order.
  installLazyLoadSelfMembershipFix(client);
  installMemberProfileFix(client);
  installRedactionRecovery(client);
  // 7.
  setCorrelationUser(session.userId);
  // 8.
  if (typeof window !== 'undefined') window.__veyraClient = client;
  return client;
}
