// What the messenger route does with the running client's events: the first
// prepared sync, account data for the stores that mirror it, and a session
// the server ended.
import { ClientEvent, HttpApiEvent, SyncState, type MatrixClient, type MatrixEvent } from 'matrix-js-sdk';
import { DMRoomMap } from '../../matrix';
import { createLogger } from '../../observability/logger';
import { clearLoginData, logoutClient } from './logout';

const log = createLogger('ClientRoot');

// -- first prepared sync -------------------------------------------------------

/** Start-up work of later features, run once on the first prepared sync. */
export type FirstPreparedHookName = 'checkKeyBackup' | 'startAppPlatform' | 'startUsageStatistics';
export type FirstPreparedHook = (client: MatrixClient) => void | Promise<void>;

const firstPreparedHooks = new Map<FirstPreparedHookName, FirstPreparedHook>();

/** Registers the work a feature does on the first prepared sync (one hook per name; the last one wins). */
export function setFirstPreparedHook(name: FirstPreparedHookName, hook: FirstPreparedHook | null): void {
  if (hook) firstPreparedHooks.set(name, hook);
  else firstPreparedHooks.delete(name);
}

function runDetached(name: string, work: () => void | Promise<void>): void {
  try {
    void Promise.resolve(work()).catch((error: unknown) => log.warn(`${name} failed:`, error));
  } catch (error) {
    log.warn(`${name} failed:`, error);
  }
}

/**
 * In this order and without waiting for each other: the key-backup check,
 * the shared direct-chat map, the app platform's start-up, its usage
 * statistics.
 */
export function runFirstPreparedActions(client: MatrixClient): void {
  const hook = (name: FirstPreparedHookName) => () => firstPreparedHooks.get(name)?.(client);
  runDetached('Key backup check', hook('checkKeyBackup'));
  runDetached('Direct-chat map', () => void DMRoomMap.makeShared(client));
  runDetached('App platform start-up', hook('startAppPlatform'));
  runDetached('App usage statistics', hook('startUsageStatistics'));
}

export type SyncReadiness = 'first-prepared' | 'prepared' | 'error' | 'retrying' | null;

/** What a sync state means for the splash: null leaves it as it is. */
export function syncReadiness(state: SyncState | string | null, preparedBefore: boolean): SyncReadiness {
  if (state === SyncState.Prepared) return preparedBefore ? 'prepared' : 'first-prepared';
  if (state === SyncState.Error) return 'error';
  if (state === SyncState.Reconnecting) return 'retrying';
  return null;
}

// -- account data routing ---------------------------------------------------

export const ROUTED_ACCOUNT_DATA_TYPES = [
  'io.veyra.sys.installed_apps',
  'io.veyra.sys.installed_webapps',
  'io.veyra.chats.archive',
  'io.veyra.local.folders',
] as const;
export type RoutedAccountDataType = (typeof ROUTED_ACCOUNT_DATA_TYPES)[number];
export type AccountDataHandler = (content: Record<string, unknown>, event: MatrixEvent) => void;

const accountDataHandlers = new Map<string, AccountDataHandler>();

/** The store that mirrors `type` takes every account data event of that type. Returns the unregistration. */
export function setAccountDataHandler(type: RoutedAccountDataType, handler: AccountDataHandler): () => void {
  accountDataHandlers.set(type, handler);
  return () => {
    if (accountDataHandlers.get(type) === handler) accountDataHandlers.delete(type);
  };
}

export function routeAccountDataEvent(event: MatrixEvent): void {
  const handler = accountDataHandlers.get(event.getType());
  if (!handler) return;
  try {
    handler(event.getContent(), event);
  } catch (error) {
    log.warn(`Account data ${event.getType()} could not be applied:`, error);
  }
}

export function installAccountDataRouting(client: MatrixClient): () => void {
  client.on(ClientEvent.AccountData, routeAccountDataEvent);
  return () => client.removeListener(ClientEvent.AccountData, routeAccountDataEvent);
}

// -- session ended by the server ---------------------------------------------

export function handleServerEndedSession(client: MatrixClient | null): Promise<void> {
  log.warn('Server reported SessionLoggedOut -- clearing session and redirecting to login');
  return client ? logoutClient(client, false) : clearLoginData();
}

export function watchServerEndedSession(client: MatrixClient, onEnded: (client: MatrixClient) => unknown = handleServerEndedSession): () => void {
  const listener = () => void onEnded(client);
  client.on(HttpApiEvent.SessionLoggedOut, listener);
  return () => client.removeListener(HttpApiEvent.SessionLoggedOut, listener);
}
