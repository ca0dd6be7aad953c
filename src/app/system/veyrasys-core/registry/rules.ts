// Pure rules of the installed-app registries: order numbers, display order,
// the pinned list, and the two start-up rewrites (legacy ids, first-party seed).
import {
  FIRST_PARTY_APPS,
  RETIRED_FIRST_PARTY_APP_IDS,
  getIconUrl,
  isLegacyBundleId,
  mapLegacyBundleId,
  normalizeBundleAuthor,
} from '../config';
import type { InstalledApp, InstalledAppsData, VeyraSysApp } from '../types';

/** Sorting value of a record without `order`. */
export const MISSING_ORDER = 9999;

/** 1 + the largest `order` among the records (a missing `order` counts 0; never below 1). */
export function nextOrder(records: Iterable<{ order?: number }>): number {
  let max = 0;
  for (const record of records) max = Math.max(max, record.order ?? 0);
  return max + 1;
}

/** The record `installApp` stores for a store entry. */
export function installedRecordFor(storeApp: VeyraSysApp, order: number, now: number): InstalledApp {
  const record: InstalledApp = {
    id: storeApp.id,
    name: storeApp.name,
    version: storeApp.version,
    icon: storeApp.icon,
    author: storeApp.author,
    description: storeApp.description,
    installedAt: now,
    order,
  };
  if (storeApp.type) record.type = storeApp.type;
  return record;
}

type Ordered = { id: string; order?: number; installedAt?: number };

const byOrderThenInstall = (a: Ordered, b: Ordered) =>
  (a.order ?? MISSING_ORDER) - (b.order ?? MISSING_ORDER) || (a.installedAt ?? 0) - (b.installedAt ?? 0);

/** Pinned items first in pin order, then the rest by `order` (missing 9999), ties by `installedAt`. */
export function displayOrder<T extends Ordered>(records: Record<string, T>, pinnedIds: readonly string[], archivedIds: readonly string[] = []): T[] {
  const archived = new Set(archivedIds);
  const pinned: T[] = [];
  const seen = new Set<string>();
  for (const id of pinnedIds) {
    const record = Object.prototype.hasOwnProperty.call(records, id) ? records[id] : undefined;
    if (record && !archived.has(id) && !seen.has(id)) {
      pinned.push(record);
      seen.add(id);
    }
  }
  const rest = Object.values(records).filter((r) => !archived.has(r.id) && !seen.has(r.id));
  return [...pinned, ...rest.sort(byOrderThenInstall)];
}

/** The archived apps by `order` ascending (missing 9999). */
export function archivedList(data: InstalledAppsData): InstalledApp[] {
  return data.archivedAppIds
    .filter((id) => Object.prototype.hasOwnProperty.call(data.apps, id))
    .map((id) => data.apps[id])
    .sort((a, b) => (a.order ?? MISSING_ORDER) - (b.order ?? MISSING_ORDER));
}

/** A new pinned order keeps only ids that are installed and not archived, each once. */
export function sanitizePinnedOrder(ids: readonly unknown[], data: InstalledAppsData): string[] {
  const archived = new Set(data.archivedAppIds);
  const out: string[] = [];
  for (const id of ids) {
    if (typeof id !== 'string' || out.includes(id)) continue;
    if (Object.prototype.hasOwnProperty.call(data.apps, id) && !archived.has(id)) out.push(id);
  }
  return out;
}

const firstOccurrences = (ids: readonly string[]) => [...new Set(ids)];

/**
 * Rewrites legacy ids of the installed-apps record onto the current prefix.
 * A record already stored under the current id wins over the legacy one.
 * Returns null when no key is a legacy id.
 */
export function migrateLegacyIds(data: InstalledAppsData): InstalledAppsData | null {
  const pairs = new Map<string, string>();
  for (const id of Object.keys(data.apps)) {
    const mapped = isLegacyBundleId(id) ? mapLegacyBundleId(id) : undefined;
    if (mapped) pairs.set(id, mapped);
  }
  if (pairs.size === 0) return null;
  const apps = { ...data.apps };
  for (const [oldId, newId] of pairs) {
    if (!Object.prototype.hasOwnProperty.call(apps, newId)) {
      const old = data.apps[oldId];
      apps[newId] = { ...old, id: newId, author: normalizeBundleAuthor(old.author), icon: getIconUrl(newId) };
    }
    delete apps[oldId];
  }
  const map = (ids: readonly string[]) => firstOccurrences(ids.map((id) => pairs.get(id) ?? id));
  return { apps, pinnedAppIds: map(data.pinnedAppIds), archivedAppIds: map(data.archivedAppIds) };
}

/**
 * Adds the first-party apps that have no record (after the highest `order`)
 * and removes the retired ones. Returns null when nothing changes.
 */
export function seedFirstPartyApps(data: InstalledAppsData, now: number): InstalledAppsData | null {
  const apps = { ...data.apps };
  let maxOrder = nextOrder(Object.values(apps)) - 1;
  let changed = false;
  for (const entry of FIRST_PARTY_APPS) {
    if (Object.prototype.hasOwnProperty.call(apps, entry.id)) continue;
    maxOrder += 1;
    apps[entry.id] = { ...entry, icon: getIconUrl(entry.id), installedAt: now, order: maxOrder };
    changed = true;
  }
  for (const id of RETIRED_FIRST_PARTY_APP_IDS) {
    if (Object.prototype.hasOwnProperty.call(apps, id)) {
      delete apps[id];
      changed = true;
    }
  }
  if (!changed) return null;
  const retired = new Set(RETIRED_FIRST_PARTY_APP_IDS);
  return {
    apps,
    pinnedAppIds: data.pinnedAppIds.filter((id) => !retired.has(id)),
    archivedAppIds: data.archivedAppIds.filter((id) => !retired.has(id)),
  };
}

/** Ids present in `before` and gone from `after`. */
export function removedIds(before: Record<string, unknown>, after: Record<string, unknown>): string[] {
  return Object.keys(before).filter((id) => !Object.prototype.hasOwnProperty.call(after, id));
}

/** Ids present in `after` that `before` did not have. */
export function addedIds(before: Record<string, unknown>, after: Record<string, unknown>): string[] {
  return removedIds(after, before);
}


/**
 * The pinned list after dragging one pinned id onto another: the dragged id
 * leaves its place and goes to the index the target had before that. A drag
 * of an id that is not pinned, onto one that is not, or onto itself changes
 * nothing (null).
 */
export function movePinned(pinned: readonly string[], draggedId: string, targetId: string): string[] | null {
  if (draggedId === targetId) return null;
  const from = pinned.indexOf(draggedId);
  const to = pinned.indexOf(targetId);
  if (from < 0 || to < 0) return null;
  const next = pinned.filter((id) => id !== draggedId);
  next.splice(to, 0, draggedId);
  return next;
}
