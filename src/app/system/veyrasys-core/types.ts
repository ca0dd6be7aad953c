// Records of the app platform: the store's catalogue entries, an app's
// manifest, the installed-app registries kept in account data, and the
// signature the store publishes for every bundle.
import type { AppKind } from './config';

/** One entry of the store catalogue. */
export interface VeyraSysApp {
  id: string;
  name: string;
  version: string;
  type: AppKind | string;
  /** Absolute icon address, or the empty text. */
  icon: string;
  author: string;
  description: string;
  category: string;
  permissions: string[];
}

export interface AppCategory {
  id: string;
  name: string;
  count: number;
}

export interface NavigationMenuSpec {
  id?: string;
  title?: string;
  icon?: string;
  priority?: number;
}

/** The app's manifest.json, as far as the client reads it. */
export interface AppManifest {
  name?: string;
  icon?: string;
  type?: string;
  permissions: string[];
  locales?: { default?: string; supported: string[] };
  navigation_menu?: NavigationMenuSpec;
}

export interface InstalledApp {
  id: string;
  name: string;
  version: string;
  type?: string;
  icon: string;
  author: string;
  description: string;
  installedAt: number;
  order?: number;
  lastUsedAt?: number;
}

/** Content of the "io.veyra.sys.installed_apps" account data. */
export interface InstalledAppsData {
  apps: Record<string, InstalledApp>;
  pinnedAppIds: string[];
  archivedAppIds: string[];
}

export interface WebAppInfo {
  id: number;
  webapp_id: string;
  owner_user_id: string;
  name: string;
  description: string;
  url: string;
  icon_url: string | null;
  status: 'pending' | 'active' | 'blocked' | string;
  block_reason: string | null;
  created_at: string;
  updated_at: string;
}

export interface WebAppInstallInfo {
  id: string;
  webapp_id: string;
  name: string;
  description?: string;
  url: string;
  icon_url?: string | null;
}

export interface InstalledWebApp {
  id: string;
  name: string;
  description?: string;
  url: string;
  iconUrl?: string;
  installedAt: number;
  lastUsedAt?: number;
  order?: number;
}

/** Content of the "io.veyra.sys.installed_webapps" account data. */
export interface InstalledWebAppsData {
  webapps: Record<string, InstalledWebApp>;
  pinnedWebAppIds: string[];
}

export interface OpenWebApp {
  id: string;
  name: string;
  url: string;
  iconUrl?: string;
  openedAt: number;
  /** A community web app: its page is loaded through the gateway by its id, not from `url`. */
  viaGateway?: boolean;
}

/** The store's signature record of one bundle. */
export interface BundleSignature {
  appId?: string;
  version?: string;
  bundleHash?: string;
  signature?: string;
  keyId?: string;
  signedAt?: string;
}

export interface StoreSigningKey {
  publicKey: string;
  keyId: string;
}
