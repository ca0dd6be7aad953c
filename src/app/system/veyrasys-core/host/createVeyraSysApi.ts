// The one host interface object a running app receives. Every member is
// scoped to the app's id and gated by its effective permissions: declared in
// its manifest and held on this device.
import type { MatrixClient } from 'matrix-js-sdk';
import { createLogger } from '../../observability/logger';
import { createIndexedDbStorage, type AppDatabase } from '../appDatabase';
import { isFirstPartyBundleId } from '../config';
import { createAppCrypto, type AppCryptoApi, type ExtendedCryptoAdapter } from '../crypto/appCrypto';
import { createAppSecureStore } from '../crypto/secureStore';
import type { CryptoConfirmation, ModalOptions } from '../dialogQueue';
import { hasPermission, isEffective } from '../permissions/grants';
import type { PermissionStore } from '../permissions/permissionStore';
import type { AppManifest } from '../types';
import { appKeyExists, translateAppKey } from './appI18n';
import { appFetch, appWebSocket, authorizedWebAppUrl, webAppUrl, type AppFetchOptions } from './appNetwork';
import { createClientApi, type AppClientApi, type ProviderRegistry } from './clientApi';
import { createAppKeyValueStorage } from './kvStorage';
import { createMatrixApi, type AppMatrixApi, type AppUserProfile } from './matrixApi';

export const permissionDenied = (permission: string) => new Error(`Permission denied: ${permission}`);

export interface HostContext {
  appId: string;
  appName: string;
  userProfile: AppUserProfile;
  client: MatrixClient | null;
  manifest: AppManifest | null;
  translations: Record<string, unknown> | null;
  language: string;
  permissions: PermissionStore;
  requestPermission(permission: string): Promise<boolean>;
  requestConfirmation(operation: CryptoConfirmation['operation'], details: Omit<CryptoConfirmation, 'operation'>): Promise<boolean>;
  requestModal(options: ModalOptions): Promise<boolean>;
  navigate(path: string): void;
  /** The client's UI kit handed to apps as it is. */
  ui: unknown;
  providers: ProviderRegistry;
  installedIds(): readonly string[];
  cryptoAdapter?: ExtendedCryptoAdapter | null;
  storage?: Storage;
  now?(): number;
}

export interface AppStorageApi {
  get(key: string): string | null;
  set(key: string, value: string): void;
  remove(key: string): void;
  clear(): void;
  keys(): string[];
  size(): number;
  indexeddb: {
    get(key: string): Promise<string | undefined>;
    set(key: string, value: string): Promise<void>;
    remove(key: string): Promise<void>;
    clear(): Promise<void>;
    keys(): Promise<string[]>;
    size(): Promise<number>;
  };
}

export interface VeyraSysApi {
  appId: string;
  user: AppUserProfile;
  auth: { getToken(): string | null; isAuthenticated(): boolean };
  fetch(url: string, options?: AppFetchOptions): Promise<Response>;
  network: { websocket(url: string): Promise<WebSocket> };
  webapp: { getUrl(url: string): string; getAuthorizedUrl(url: string): Promise<string> };
  storage: AppStorageApi;
  permissions: {
    check(permission: string): boolean;
    checkAll(permissions: readonly string[]): Record<string, boolean>;
    request(permission: string): Promise<boolean>;
    requestAll(permissions: readonly string[]): Promise<Record<string, boolean>>;
    listGranted(): string[];
  };
  i18n: { language: string; locales: string[]; t(key: string, params?: Record<string, unknown>): string; exists(key: string): boolean };
  matrix?: AppMatrixApi;
  crypto?: AppCryptoApi;
  client: AppClientApi;
  ui: unknown;
}

const log = createLogger('VeyraSys API');

export function createVeyraSysApi(ctx: HostContext): VeyraSysApi {
  const { appId, client, manifest } = ctx;
  const now = ctx.now ?? Date.now;
  const declared = manifest?.permissions ?? null;
  const effective = (permission: string) => isEffective(ctx.permissions.getState().permissions, appId, declared, permission, now());
  const gate = (permission: string) => {
    if (!effective(permission)) throw permissionDenied(permission);
  };
  const soft = <T>(permission: string, fallback: T, work: () => T): T => {
    if (effective(permission)) return work();
    log.warn(`${appId}: Permission denied: ${permission}`);
    return fallback;
  };
  const token = () => client?.getAccessToken() ?? null;

  const kv = createAppKeyValueStorage(appId, ctx.storage);
  let database: AppDatabase | null = null;
  const db = () => (database ??= createIndexedDbStorage(appId));

  const request = async (permission: string) => {
    if (!declared || !declared.includes(permission)) {
      log.warn(`Permission not declared in manifest: ${permission}`);
      return false;
    }
    if (hasPermission(ctx.permissions.getState().permissions, appId, permission, now())) return true;
    const allowed = await ctx.requestPermission(permission);
    if (allowed) ctx.permissions.getState().grantPermission(appId, permission);
    else ctx.permissions.getState().denyPermission(appId, permission);
    return allowed;
  };

  const api: VeyraSysApi = {
    appId,
    user: effective('user.profile.read') ? { ...ctx.userProfile } : { userId: '' },
    auth: {
      // The access token opens the whole account; only the maker's own apps get it.
      getToken() {
        const value = token();
        if (!isFirstPartyBundleId(appId)) {
          log.warn(`${appId} asked for the access token; only first-party apps receive it`);
          return null;
        }
        if (!value) log.warn(`${appId} asked for the access token; there is none`);
        return value;
      },
      isAuthenticated: () => !!token(),
    },
    async fetch(url, options = {}) {
      gate('network.fetch');
      return appFetch(url, options, token());
    },
    network: {
      async websocket(url) {
        gate('network.websocket');
        return appWebSocket(url, token());
      },
    },
    webapp: {
      getUrl(url) {
        if (!effective('network.fetch') && !effective('network.gateway')) throw permissionDenied('network.fetch');
        return webAppUrl(url, appId);
      },
      async getAuthorizedUrl(url) {
        if (!effective('network.fetch') && !effective('network.gateway')) throw permissionDenied('network.fetch');
        return authorizedWebAppUrl(url, appId, token());
      },
    },
    storage: {
      get: (key) => soft('storage.read', null, () => kv.get(String(key))),
      set: (key, value) => soft('storage.write', undefined, () => kv.set(String(key), String(value))),
      remove: (key) => soft('storage.write', undefined, () => kv.remove(String(key))),
      clear: () => soft('storage.write', undefined, () => kv.clear()),
      keys: () => soft('storage.read', [] as string[], () => kv.keys()),
      size: () => soft('storage.read', 0, () => kv.size()),
      indexeddb: {
        get: async (key) => (gate('storage.indexeddb'), db().get(String(key))),
        set: async (key, value) => (gate('storage.indexeddb'), db().set(String(key), String(value))),
        remove: async (key) => (gate('storage.indexeddb'), db().remove(String(key))),
        clear: async () => (gate('storage.indexeddb'), db().clear()),
        keys: async () => (effective('storage.indexeddb') ? db().keys() : []),
        size: async () => (effective('storage.indexeddb') ? db().size() : 0),
      },
    },
    permissions: {
      check: (permission) => effective(permission),
      checkAll: (permissions) => Object.fromEntries(permissions.map((p) => [p, effective(p)])),
      request,
      async requestAll(permissions) {
        const out: Record<string, boolean> = {};
        for (const permission of permissions) out[permission] = await request(permission);
        return out;
      },
      listGranted: () => ctx.permissions.getState().getAppPermissions(appId).map((r) => r.permission).filter(effective),
    },
    i18n: {
      language: ctx.language,
      locales: manifest?.locales?.supported ?? [],
      t: (key, params) => translateAppKey(ctx.translations, String(key), params),
      exists: (key) => appKeyExists(ctx.translations, String(key)),
    },
    client: createClientApi({
      appId,
      isProvider: manifest?.type === 'provider',
      gate,
      navigate: ctx.navigate,
      showModal: (options) => ctx.requestModal(options),
      providers: ctx.providers,
      storage: ctx.storage,
      warn: (message) => log.warn(`${appId}: ${message}`),
    }),
    ui: ctx.ui,
  };

  if (client) {
    api.matrix = createMatrixApi(client, gate);
    api.crypto = createAppCrypto({
      client,
      gate,
      confirm: (operation, details) => ctx.requestConfirmation(operation, details),
      secureStore: createAppSecureStore(appId, { installedIds: ctx.installedIds, now, ...(ctx.storage ? { plain: ctx.storage } : {}) }),
      adapter: ctx.cryptoAdapter ?? null,
    });
  }
  return api;
}
