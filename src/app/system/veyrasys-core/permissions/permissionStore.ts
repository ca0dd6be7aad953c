// The device's permission grants, one store per page, kept in the web view's
// persistent key-value storage under "veyrasys-permissions".
import { createStore } from 'zustand/vanilla';
import { createLogger } from '../../observability/logger';
import {
  applyDenial,
  applyGrant,
  applyRevocation,
  applyRevokeAll,
  clearRevoked,
  getPermissionStatus,
  grantRecord,
  hasPermission,
  migrateLegacyGrants,
  parseGrantTable,
  serializeGrantTable,
  type GrantTable,
  type PermissionGrant,
  type PermissionStatus,
} from './grants';

export const PERMISSIONS_STORAGE_KEY = 'veyrasys-permissions';

const log = createLogger('VeyraSys Permissions');

export interface PermissionStoreState {
  permissions: GrantTable;
  grantPermission(appId: string, permission: string, expiresAt?: number): void;
  denyPermission(appId: string, permission: string): void;
  revokePermission(appId: string, permission: string): void;
  revokeAllPermissions(appId: string): void;
  /** Drops an app's "revoked" records so that its next load grants what it declares. */
  clearRevokedPermissions(appId: string): void;
  hasPermission(appId: string, permission: string): boolean;
  getPermissionStatus(appId: string, permission: string): PermissionStatus;
  getAppPermissions(appId: string): PermissionGrant[];
  isPermissionExpired(appId: string, permission: string): boolean;
  hasAllPermissions(appId: string, permissions: readonly string[]): boolean;
  missingPermissions(appId: string, permissions: readonly string[]): string[];
  /** Returns how many legacy ids were moved. */
  migrateLegacyLocalGrants(): number;
}

export interface PermissionStoreDeps {
  storage?: Pick<Storage, 'getItem' | 'setItem'> | null;
  now?: () => number;
}

function defaultStorage(): Pick<Storage, 'getItem' | 'setItem'> | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function createPermissionStore(deps: PermissionStoreDeps = {}) {
  const storage = deps.storage === undefined ? defaultStorage() : deps.storage;
  const now = deps.now ?? Date.now;
  let initial: GrantTable = {};
  try {
    initial = parseGrantTable(storage?.getItem(PERMISSIONS_STORAGE_KEY) ?? null);
  } catch (error) {
    log.warn('Could not read the stored grants:', error);
  }

  return createStore<PermissionStoreState>()((set, get) => {
    const commit = (permissions: GrantTable) => {
      if (permissions === get().permissions) return;
      set({ permissions });
      try {
        storage?.setItem(PERMISSIONS_STORAGE_KEY, serializeGrantTable(permissions));
      } catch (error) {
        log.warn('Could not store the grants:', error);
      }
    };
    return {
      permissions: initial,
      grantPermission: (appId, permission, expiresAt) => commit(applyGrant(get().permissions, appId, permission, now(), expiresAt)),
      denyPermission: (appId, permission) => commit(applyDenial(get().permissions, appId, permission)),
      revokePermission: (appId, permission) => commit(applyRevocation(get().permissions, appId, permission)),
      revokeAllPermissions: (appId) => commit(applyRevokeAll(get().permissions, appId)),
      clearRevokedPermissions: (appId) => commit(clearRevoked(get().permissions, appId)),
      hasPermission: (appId, permission) => hasPermission(get().permissions, appId, permission, now()),
      getPermissionStatus: (appId, permission) => getPermissionStatus(get().permissions, appId, permission),
      getAppPermissions: (appId) =>
        Object.prototype.hasOwnProperty.call(get().permissions, appId) ? Object.values(get().permissions[appId]) : [],
      isPermissionExpired: (appId, permission) => {
        const expiresAt = grantRecord(get().permissions, appId, permission)?.expiresAt;
        return expiresAt !== undefined && expiresAt < now();
      },
      hasAllPermissions: (appId, permissions) => permissions.every((p) => hasPermission(get().permissions, appId, p, now())),
      missingPermissions: (appId, permissions) => permissions.filter((p) => !hasPermission(get().permissions, appId, p, now())),
      migrateLegacyLocalGrants: () => {
        const { table, migrated } = migrateLegacyGrants(get().permissions);
        if (migrated > 0) {
          commit(table);
          log.info(`Migrated grants of ${migrated} legacy app id(s)`);
        }
        return migrated;
      },
    };
  });
}

export type PermissionStore = ReturnType<typeof createPermissionStore>;

/** The grants of this page. */
export const permissionStore: PermissionStore = createPermissionStore();

export function migrateLegacyLocalGrants(): number {
  return permissionStore.getState().migrateLegacyLocalGrants();
}
