// Pure rules of permission grants: records, the "has" question, what is
// effective for an app, and the per-device migration of legacy ids.
import { isRecord } from '../../../shared/utils/values';
import { isLegacyBundleId, mapLegacyBundleId } from '../config';
import { getPermissionInfo } from './definitions';

export type PermissionStatus = 'not_requested' | 'granted' | 'denied' | 'revoked';

export interface PermissionGrant {
  appId: string;
  permission: string;
  status: Exclude<PermissionStatus, 'not_requested'>;
  grantedAt?: number;
  expiresAt?: number;
}

/** Bundle id → permission id → record. */
export type GrantTable = Record<string, Record<string, PermissionGrant>>;

const own = (obj: object, key: string) => Object.prototype.hasOwnProperty.call(obj, key);

export function grantRecord(table: GrantTable, appId: string, permission: string): PermissionGrant | undefined {
  return own(table, appId) && own(table[appId], permission) ? table[appId][permission] : undefined;
}

/** No record: the default; a record not "granted", or expired: false. */
export function hasPermission(table: GrantTable, appId: string, permission: string, now: number): boolean {
  const record = grantRecord(table, appId, permission);
  if (!record) return getPermissionInfo(permission)?.defaultGranted ?? false;
  if (record.status !== 'granted') return false;
  if (record.expiresAt !== undefined && record.expiresAt < now) return false;
  return true;
}

/** Declared in the app's manifest and held; without a manifest nothing is effective. */
export function isEffective(table: GrantTable, appId: string, declared: readonly string[] | null | undefined, permission: string, now: number): boolean {
  return !!declared && declared.includes(permission) && hasPermission(table, appId, permission, now);
}

export function getPermissionStatus(table: GrantTable, appId: string, permission: string): PermissionStatus {
  return grantRecord(table, appId, permission)?.status ?? 'not_requested';
}

const withRecord = (table: GrantTable, appId: string, permission: string, record: PermissionGrant): GrantTable => ({
  ...table,
  [appId]: { ...(own(table, appId) ? table[appId] : {}), [permission]: record },
});

export function applyGrant(table: GrantTable, appId: string, permission: string, now: number, expiresAt?: number): GrantTable {
  const record: PermissionGrant = { appId, permission, status: 'granted', grantedAt: now };
  if (expiresAt !== undefined) record.expiresAt = expiresAt;
  return withRecord(table, appId, permission, record);
}

export function applyDenial(table: GrantTable, appId: string, permission: string): GrantTable {
  return withRecord(table, appId, permission, { appId, permission, status: 'denied' });
}

export function applyRevocation(table: GrantTable, appId: string, permission: string): GrantTable {
  const record = grantRecord(table, appId, permission);
  return record ? withRecord(table, appId, permission, { ...record, status: 'revoked' }) : table;
}

export function applyRevokeAll(table: GrantTable, appId: string): GrantTable {
  if (!own(table, appId)) return table;
  const records = Object.fromEntries(Object.entries(table[appId]).map(([p, r]) => [p, { ...r, status: 'revoked' as const }]));
  return { ...table, [appId]: records };
}

/**
 * What loading an app grants: each declared permission that has no record
 * yet. An existing record, a "denied" or "revoked" one included, is the
 * user's (or the uninstall's) decision and stays.
 */
export function permissionsToGrantOnLoad(table: GrantTable, appId: string, declared: readonly string[]): string[] {
  return declared.filter((permission) => !grantRecord(table, appId, permission));
}

/** Removes the "revoked" records of an app (a fresh install starts over; records in force stay). */
export function clearRevoked(table: GrantTable, appId: string): GrantTable {
  if (!own(table, appId)) return table;
  const kept = Object.fromEntries(Object.entries(table[appId]).filter(([, r]) => r.status !== 'revoked'));
  return { ...table, [appId]: kept };
}

/**
 * Moves grants recorded under legacy ids to the current id; a record that
 * already exists under the current id wins. Returns the new table and how
 * many legacy ids were moved.
 */
export function migrateLegacyGrants(table: GrantTable): { table: GrantTable; migrated: number } {
  const legacy = Object.keys(table).filter(isLegacyBundleId);
  if (legacy.length === 0) return { table, migrated: 0 };
  const next: GrantTable = { ...table };
  for (const oldId of legacy) {
    const newId = mapLegacyBundleId(oldId)!;
    const target = { ...(own(next, newId) ? next[newId] : {}) };
    for (const [permission, record] of Object.entries(table[oldId])) {
      if (!own(target, permission)) target[permission] = { ...record, appId: newId };
    }
    next[newId] = target;
    delete next[oldId];
  }
  return { table: next, migrated: legacy.length };
}

const STATUSES = new Set(['granted', 'denied', 'revoked']);

/** The persisted table ({"state": {"permissions": …}, "version": 0}); anything malformed is left out. */
export function parseGrantTable(text: string | null): GrantTable {
  if (!text) return {};
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch {
    return {};
  }
  const permissions = isRecord(raw) && isRecord(raw.state) ? raw.state.permissions : undefined;
  if (!isRecord(permissions)) return {};
  const table: GrantTable = {};
  for (const [appId, records] of Object.entries(permissions)) {
    if (appId === '__proto__' || !isRecord(records)) continue;
    const clean: Record<string, PermissionGrant> = {};
    for (const [permission, record] of Object.entries(records)) {
      if (permission === '__proto__' || !isRecord(record) || typeof record.status !== 'string' || !STATUSES.has(record.status)) continue;
      const grant: PermissionGrant = { appId, permission, status: record.status as PermissionGrant['status'] };
      if (typeof record.grantedAt === 'number' && Number.isFinite(record.grantedAt)) grant.grantedAt = record.grantedAt;
      if (typeof record.expiresAt === 'number' && Number.isFinite(record.expiresAt)) grant.expiresAt = record.expiresAt;
      clean[permission] = grant;
    }
    table[appId] = clean;
  }
  return table;
}

export function serializeGrantTable(table: GrantTable): string {
  return JSON.stringify({ state: { permissions: table }, version: 0 });
}
