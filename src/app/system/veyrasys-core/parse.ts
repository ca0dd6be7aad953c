// Readers of everything the platform receives from outside: store replies,
// manifests, signature records and account data written by other devices.
// None of them throws; what does not fit is left out.
import { isRecord } from '../../shared/utils/values';
import { isValidBundleId } from './config';
import type {
  AppCategory,
  AppManifest,
  BundleSignature,
  InstalledApp,
  InstalledAppsData,
  InstalledWebApp,
  InstalledWebAppsData,
  NavigationMenuSpec,
  StoreSigningKey,
  VeyraSysApp,
  WebAppInfo,
} from './types';

const str = (value: unknown, fallback = ''): string => (typeof value === 'string' ? value : fallback);
const optStr = (value: unknown): string | undefined => (typeof value === 'string' ? value : undefined);
const finite = (value: unknown): number | undefined => (typeof value === 'number' && Number.isFinite(value) ? value : undefined);

/** Strings of a list, each once, in list order; anything but a list gives []. */
export function uniqueStrings(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  const seen = new Set<string>();
  for (const item of value) if (typeof item === 'string') seen.add(item);
  return [...seen];
}

/** An icon address made absolute against the store: http(s) stays, anything else is appended with one slash. */
export function normalizeIconUrl(icon: unknown, storeUrl: string): string {
  if (typeof icon !== 'string' || icon === '') return '';
  if (icon.startsWith('http://') || icon.startsWith('https://')) return icon;
  return icon.startsWith('/') ? storeUrl + icon : `${storeUrl}/${icon}`;
}

export function parseStoreApp(raw: unknown, storeUrl: string): VeyraSysApp | null {
  if (!isRecord(raw) || !isValidBundleId(raw.id)) return null;
  return {
    id: raw.id,
    name: str(raw.name, raw.id),
    version: str(raw.version),
    type: str(raw.type, 'standalone') || 'standalone',
    icon: normalizeIconUrl(raw.icon, storeUrl),
    author: str(raw.author),
    description: str(raw.description),
    category: str(raw.category),
    permissions: uniqueStrings(raw.permissions),
  };
}

/** The `apps` list of a catalogue reply; a missing list is empty. */
export function parseAppList(reply: unknown, storeUrl: string): VeyraSysApp[] {
  if (!isRecord(reply) || !Array.isArray(reply.apps)) return [];
  const out: VeyraSysApp[] = [];
  const seen = new Set<string>();
  for (const item of reply.apps) {
    const app = parseStoreApp(item, storeUrl);
    if (app && !seen.has(app.id)) {
      seen.add(app.id);
      out.push(app);
    }
  }
  return out;
}

export function capitalize(text: string): string {
  return text === '' ? text : text[0].toUpperCase() + text.slice(1);
}

export function parseCategories(reply: unknown): AppCategory[] {
  if (!isRecord(reply) || !Array.isArray(reply.categories)) return [];
  const out: AppCategory[] = [];
  for (const item of reply.categories) {
    if (!isRecord(item) || typeof item.category !== 'string' || item.category === '') continue;
    const count = finite(item.count);
    out.push({ id: item.category, name: capitalize(item.category), count: count !== undefined && count > 0 ? Math.floor(count) : 0 });
  }
  return out;
}

function parseNavigationMenu(raw: unknown): NavigationMenuSpec | undefined {
  if (!isRecord(raw)) return undefined;
  const menu: NavigationMenuSpec = {};
  if (typeof raw.id === 'string') menu.id = raw.id;
  if (typeof raw.title === 'string') menu.title = raw.title;
  if (typeof raw.icon === 'string') menu.icon = raw.icon;
  const priority = finite(raw.priority);
  if (priority !== undefined) menu.priority = priority;
  return menu;
}

export function parseManifest(raw: unknown): AppManifest | null {
  if (!isRecord(raw)) return null;
  const manifest: AppManifest = { permissions: uniqueStrings(raw.permissions) };
  if (typeof raw.name === 'string') manifest.name = raw.name;
  if (typeof raw.icon === 'string') manifest.icon = raw.icon;
  if (typeof raw.type === 'string') manifest.type = raw.type;
  if (isRecord(raw.locales)) {
    manifest.locales = { supported: uniqueStrings(raw.locales.supported) };
    if (typeof raw.locales.default === 'string') manifest.locales.default = raw.locales.default;
  }
  const menu = parseNavigationMenu(raw.navigation_menu);
  if (menu) manifest.navigation_menu = menu;
  return manifest;
}

/** One installed-app record; the key it is stored under is its id. */
export function parseInstalledApp(id: string, raw: unknown): InstalledApp | null {
  if (!isRecord(raw)) return null;
  const app: InstalledApp = {
    id,
    name: str(raw.name, id) || id,
    version: str(raw.version),
    icon: str(raw.icon),
    author: str(raw.author),
    description: str(raw.description),
    installedAt: finite(raw.installedAt) ?? 0,
  };
  const type = optStr(raw.type);
  if (type) app.type = type;
  const order = finite(raw.order);
  if (order !== undefined) app.order = order;
  const lastUsedAt = finite(raw.lastUsedAt);
  if (lastUsedAt !== undefined) app.lastUsedAt = lastUsedAt;
  return app;
}

/**
 * The installed-apps record, or null when the content has no `apps` object
 * (such content leaves the registry as it is). Lists keep each id once.
 */
export function parseInstalledAppsData(content: unknown): InstalledAppsData | null {
  if (!isRecord(content) || !isRecord(content.apps)) return null;
  const apps: Record<string, InstalledApp> = {};
  // An id that could never be loaded is dropped (this also keeps "__proto__" out).
  for (const [id, raw] of Object.entries(content.apps)) {
    const app = isValidBundleId(id) ? parseInstalledApp(id, raw) : null;
    if (app) apps[id] = app;
  }
  return {
    apps,
    pinnedAppIds: uniqueStrings(content.pinnedAppIds).filter(isValidBundleId),
    archivedAppIds: uniqueStrings(content.archivedAppIds).filter(isValidBundleId),
  };
}

export function parseInstalledWebAppsData(content: unknown): InstalledWebAppsData | null {
  if (!isRecord(content) || !isRecord(content.webapps)) return null;
  const webapps: Record<string, InstalledWebApp> = {};
  for (const [id, raw] of Object.entries(content.webapps)) {
    if (id === '__proto__' || !isRecord(raw) || typeof raw.url !== 'string') continue;
    const app: InstalledWebApp = { id, name: str(raw.name, id) || id, url: raw.url, installedAt: finite(raw.installedAt) ?? 0 };
    if (typeof raw.description === 'string') app.description = raw.description;
    if (typeof raw.iconUrl === 'string') app.iconUrl = raw.iconUrl;
    const lastUsedAt = finite(raw.lastUsedAt);
    if (lastUsedAt !== undefined) app.lastUsedAt = lastUsedAt;
    const order = finite(raw.order);
    if (order !== undefined) app.order = order;
    webapps[id] = app;
  }
  return { webapps, pinnedWebAppIds: uniqueStrings(content.pinnedWebAppIds) };
}

export function parseWebAppList(reply: unknown): WebAppInfo[] {
  if (!isRecord(reply) || !Array.isArray(reply.items)) return [];
  const out: WebAppInfo[] = [];
  for (const item of reply.items) {
    if (!isRecord(item) || typeof item.webapp_id !== 'string' || item.webapp_id === '' || typeof item.url !== 'string') continue;
    out.push({
      id: finite(item.id) ?? 0,
      webapp_id: item.webapp_id,
      owner_user_id: str(item.owner_user_id),
      name: str(item.name, item.webapp_id),
      description: str(item.description),
      url: item.url,
      icon_url: typeof item.icon_url === 'string' ? item.icon_url : null,
      status: str(item.status, 'pending'),
      block_reason: typeof item.block_reason === 'string' ? item.block_reason : null,
      created_at: str(item.created_at),
      updated_at: str(item.updated_at),
    });
  }
  return out;
}

/** A signature record; fields of the wrong type count as absent. */
export function parseSignatureRecord(raw: unknown): BundleSignature | null {
  if (!isRecord(raw)) return null;
  const record: BundleSignature = {};
  for (const key of ['appId', 'version', 'bundleHash', 'signature', 'keyId', 'signedAt'] as const) {
    const value = optStr(raw[key]);
    if (value !== undefined) record[key] = value;
  }
  return record;
}

export function parseSigningKeyReply(raw: unknown): StoreSigningKey | null {
  if (!isRecord(raw) || typeof raw.publicKey !== 'string' || raw.publicKey === '' || typeof raw.keyId !== 'string') return null;
  return { publicKey: raw.publicKey, keyId: raw.keyId };
}

/** The seed version; a missing record or a version that is not a finite number counts as 0. */
export function parseBootstrapVersion(content: unknown): number {
  if (!isRecord(content)) return 0;
  return finite(content.version) ?? 0;
}
