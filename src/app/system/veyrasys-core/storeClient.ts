// Requests to the app store (catalogue, categories, manifests, locales) and to
// the gateway (community web apps, usage statistics). None carries a token.
import { getJson, requestJson } from '../client/http';
import { createLogger } from '../observability/logger';
import { isRecord } from '../../shared/utils/values';
import { VEYRASYS_CONFIG, getLocaleUrl, getManifestUrl } from './config';
import { parseAppList, parseCategories, parseManifest, parseWebAppList } from './parse';
import type { AppCategory, AppManifest, VeyraSysApp, WebAppInfo } from './types';

const log = createLogger('VeyraSys Store');

const store = () => VEYRASYS_CONFIG.STORE_URL;
const gateway = () => VEYRASYS_CONFIG.GATEWAY_URL;

// The versions the catalogue named most recently; a signature must name the same one.
const catalogueVersions = new Map<string, string>();

function remember(apps: VeyraSysApp[]): VeyraSysApp[] {
  for (const app of apps) if (app.version) catalogueVersions.set(app.id, app.version);
  return apps;
}

/** The version the store's catalogue last gave for `id`, if it was fetched in this page. */
export function knownCatalogueVersion(id: string): string | undefined {
  return catalogueVersions.get(id);
}

export async function fetchApps(): Promise<VeyraSysApp[]> {
  const { data } = await getJson(`${store()}/api/apps`);
  return remember(parseAppList(data, store()));
}

export async function fetchRecommendedApps(limit: number): Promise<VeyraSysApp[]> {
  const { data } = await getJson(`${store()}/api/apps/recommended?limit=${encodeURIComponent(String(limit))}`);
  return remember(parseAppList(data, store()));
}

export async function fetchCategories(): Promise<AppCategory[]> {
  const { data } = await getJson(`${store()}/api/apps/meta/categories`);
  return parseCategories(data);
}

/** The app's manifest, or null on any failure (logged). */
export async function fetchManifest(id: string): Promise<AppManifest | null> {
  try {
    const { data } = await getJson(getManifestUrl(id));
    const manifest = parseManifest(data);
    if (!manifest) log.warn(`Manifest of ${id} is not an object`);
    return manifest;
  } catch (error) {
    log.warn(`Failed to fetch the manifest of ${id}:`, error);
    return null;
  }
}

/** The store's details of one app (used to fill in the kind of an old record). */
export async function fetchAppDetails(id: string): Promise<{ type?: string; description?: string } | null> {
  try {
    const { data } = await getJson(`${store()}/api/apps/${encodeURIComponent(id)}`);
    if (!isRecord(data)) return null;
    const app = isRecord(data.app) ? data.app : data;
    return {
      type: typeof app.type === 'string' ? app.type : undefined,
      description: typeof app.description === 'string' ? app.description : undefined,
    };
  } catch {
    return null;
  }
}

/** The app's translations for `locale`; anything but a 200 with an object gives null. */
export async function fetchAppLocale(id: string, locale: string): Promise<Record<string, unknown> | null> {
  try {
    const { status, data } = await getJson(getLocaleUrl(id, locale), { acceptAnyStatus: true });
    return status === 200 && isRecord(data) ? data : null;
  } catch {
    return null;
  }
}

export async function fetchCommunityWebApps(search?: string, limit?: number): Promise<WebAppInfo[]> {
  let url = `${gateway()}/api/webapps/community?status=active`;
  if (search) url += `&search=${encodeURIComponent(search)}`;
  if (limit !== undefined) url += `&limit=${encodeURIComponent(String(limit))}`;
  const { data } = await getJson(url);
  return parseWebAppList(data);
}

// -- usage statistics -----------------------------------------------------------

export type StatsAction = 'install' | 'uninstall' | 'launch';

let userIdGetter: (() => string | null | undefined) | null = null;

export function initStatsApi(getter: (() => string | null | undefined) | null): void {
  userIdGetter = getter;
}

/** Best effort: never fails and is never waited for by the screens. */
export async function reportStat(action: StatsAction, id: string): Promise<void> {
  if (!userIdGetter) {
    log.warn(`Statistics are not set up; ${action} of ${id} not reported`);
    return;
  }
  const userId = userIdGetter();
  if (!userId) {
    log.warn(`No signed-in user; ${action} of ${id} not reported`);
    return;
  }
  try {
    const { status } = await requestJson(`${gateway()}/api/apps/${encodeURIComponent(id)}/${action}`, {
      method: 'POST',
      json: { user_id: userId },
      acceptAnyStatus: true,
    });
    if (status < 200 || status > 299) log.warn(`Reporting ${action} of ${id} answered ${status}`);
  } catch (error) {
    log.warn(`Reporting ${action} of ${id} failed:`, error);
  }
}

export const reportInstall = (id: string) => reportStat('install', id);
export const reportUninstall = (id: string) => reportStat('uninstall', id);
export const reportLaunch = (id: string) => reportStat('launch', id);
