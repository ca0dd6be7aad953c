// The one teardown path: logout (also when the server ended the session) and
// clearing the login data without a client. Every local trace of the session
// goes: the library's stores, the secure storage, every database of the
// origin, the error-reporting user, both key-value storages. The page then
// loads a fresh login screen.
import type { MatrixClient } from 'matrix-js-sdk';
import { deleteDatabase, listDatabases } from '../../../shared/utils/databases';
import { createLogger } from '../../observability/logger';
import { setCorrelationUser } from '../../observability/reporting';
import { clearSecureStorage } from '../../session/secureStorage';
import { HTTP_TIMEOUT_MS } from '../http';
import { loadLoginPage } from './loginPage';

const log = createLogger();

/**
 * How long logout waits for the homeserver's answer and for the library's
 * store deletion. Neither may keep the user from leaving: an unreachable
 * server or a database held open by another tab must not hang the logout.
 */
export const LOGOUT_SERVER_CALL_TIMEOUT_MS = HTTP_TIMEOUT_MS;
export const LOGOUT_STORE_CLEAR_TIMEOUT_MS = 5000;

export interface TeardownDeps {
  indexedDB?: IDBFactory;
  localStorage?: Pick<Storage, 'clear'>;
  sessionStorage?: Pick<Storage, 'clear'>;
  clearSecureStorage?: () => Promise<void>;
  setCorrelationUser?: (userId: string | null) => void;
  loadLoginPage?: () => void;
  serverCallTimeoutMs?: number;
  storeClearTimeoutMs?: number;
}

export interface Teardown {
  logoutClient(client: MatrixClient, serverLogout?: boolean): Promise<void>;
  clearLoginData(): Promise<void>;
  clearClientDatabases(): Promise<void>;
  /** True from the moment a logout or data clearing begins. */
  isStarted(): boolean;
  /** Called once when the teardown begins. */
  subscribe(listener: () => void): () => void;
}

function withTimeout<T>(work: Promise<T>, ms: number, what: string): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} did not finish within ${ms} ms`)), ms);
  });
  return Promise.race([work, timeout]).finally(() => clearTimeout(timer));
}

async function step(name: string, work: () => unknown): Promise<void> {
  try {
    await work();
  } catch (error) {
    log.warn(`[Session] Logout step failed (${name}):`, error);
  }
}

export function createTeardown(deps: TeardownDeps = {}): Teardown {
  const idb = () => deps.indexedDB ?? globalThis.indexedDB;
  let running: Promise<void> | null = null;
  const listeners = new Set<() => void>();

  async function clearClientDatabases(): Promise<void> {
    const names = await listDatabases(idb());
    await Promise.all(
      names.map(async (name) => {
        if ((await deleteDatabase(name, idb())) === 'blocked') {
          log.warn(`[Session] IndexedDB deletion blocked until page unload: ${name}`);
        }
      }),
    );
  }

  // Steps 4 to 8 of logout.
  async function clearLocalData(): Promise<void> {
    await step('secure storage', () => (deps.clearSecureStorage ?? clearSecureStorage)());
    await step('databases', clearClientDatabases);
    await step('correlation user', () => (deps.setCorrelationUser ?? setCorrelationUser)(null));
    await step('key-value storage', () => (deps.localStorage ?? globalThis.localStorage).clear());
    await step('session storage', () => (deps.sessionStorage ?? globalThis.sessionStorage).clear());
    (deps.loadLoginPage ?? loadLoginPage)();
  }

  function once(run: () => Promise<void>): Promise<void> {
    if (!running) {
      running = run();
      for (const listener of [...listeners]) listener();
    }
    return running;
  }

  return {
    isStarted: () => running !== null,
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    clearClientDatabases,
    clearLoginData: () => once(clearLocalData),
    logoutClient: (client, serverLogout = true) =>
      once(async () => {
        await step('stop client', () => client.stopClient());
        if (serverLogout) {
          try {
            await withTimeout(client.logout(false), deps.serverCallTimeoutMs ?? LOGOUT_SERVER_CALL_TIMEOUT_MS, 'The logout request');
          } catch {
            // Offline or refused: the local teardown goes on regardless.
          }
        }
        try {
          await withTimeout(client.clearStores(), deps.storeClearTimeoutMs ?? LOGOUT_STORE_CLEAR_TIMEOUT_MS, 'Clearing the stores');
        } catch (error) {
          log.warn('[Session] Failed to clear Matrix stores during logout:', error);
        }
        await clearLocalData();
      }),
  };
}

const pageTeardown = createTeardown();

/** Logs out: stops the client, tells the homeserver (unless `serverLogout` is false), wipes everything local and loads the login page. A second call returns the running one. */
export const logoutClient = (client: MatrixClient, serverLogout = true): Promise<void> => pageTeardown.logoutClient(client, serverLogout);

/** The local part of logout, for when there is no client. */
export const clearLoginData = (): Promise<void> => pageTeardown.clearLoginData();

/**
 * True once this page has begun to log out. From then on nothing may start
 * again or write to storage: the messenger is taken down and a client start
 * that was still on its way is stopped.
 */
export const isTeardownStarted = (): boolean => pageTeardown.isStarted();
export const subscribeTeardown = (listener: () => void): (() => void) => pageTeardown.subscribe(listener);

/** Stops the client, deletes the cached sync state and reloads; the session is kept. */
export async function clearCacheAndReload(client: MatrixClient, reload: () => void = () => window.location.reload()): Promise<void> {
  client.stopClient();
  await client.store.deleteAllData();
  reload();
}
