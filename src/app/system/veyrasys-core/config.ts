// The app platform's fixed facts: how apps are identified, where the store
// and the gateway live, and which apps every account starts with.
import { WEB_VERSION } from '../../shared/config/build';
import { ENDPOINTS } from '../../shared/config/endpoints';
import { stripTrailingSlashes } from '../../shared/utils/values';

export const VEYRASYS_PUBLISHER = 'io.veyra';
export const VEYRASYS_BUNDLE_PREFIX = `${VEYRASYS_PUBLISHER}.`;
/** Prefixes of an older publisher name, tried in this order. */
export const LEGACY_BUNDLE_PREFIXES = ['tech.corvanta.', 'tech.corvant.', 'tech.veyrainc.'] as const;
export const DEFAULT_BUNDLE_AUTHOR = 'Veyra Inc';

export const VEYRASYS_BUNDLE_IDS = {
  ai: 'io.veyra.ai',
  store: 'io.veyra.store',
  notes: 'io.veyra.notes',
  browser: 'io.veyra.browser',
  tor: 'io.veyra.tor',
} as const;
export const STORE_BUNDLE_ID = VEYRASYS_BUNDLE_IDS.store;
export const NOTES_BUNDLE_ID = VEYRASYS_BUNDLE_IDS.notes;

export type AppKind = 'standalone' | 'provider' | 'widget';

const storeUrl = stripTrailingSlashes(ENDPOINTS.STORE_URL);
const gatewayUrl = stripTrailingSlashes(ENDPOINTS.GATEWAY_URL);

/** The store's signing keys this build accepts (Base64 SPKI Ed25519); none refuses every bundle. */
export function parseSigningKeys(setting: string | undefined): string[] {
  return (setting ?? '')
    .split(',')
    .map((key) => key.trim())
    .filter((key) => key !== '');
}

export const VEYRASYS_CONFIG = Object.freeze({
  VERSION: WEB_VERSION || '0.0.1',
  STORE_URL: storeUrl,
  GATEWAY_URL: gatewayUrl,
  ACCOUNT_DATA_TYPE: 'io.veyra.sys.installed_apps',
  WEBAPPS_ACCOUNT_DATA_TYPE: 'io.veyra.sys.installed_webapps',
  BOOTSTRAP_ACCOUNT_DATA_TYPE: 'io.veyra.sys.bootstrap_version',
  GATEWAY: Object.freeze({
    HTTP_PROXY: '/api/proxy/http',
    WS_PROXY: '/api/proxy/ws',
    WEBAPP_GATEWAY: '/api/webapp',
  }),
  STORAGE_QUOTA_BYTES: 5 * 1024 * 1024,
  SECURITY: Object.freeze({
    REQUIRE_SIGNATURE: true,
    PUBLIC_KEY_CACHE_TTL: 3_600_000,
    /** Pinned at build time: a key the store serves is used only when it is one of these. */
    TRUSTED_SIGNING_KEYS: Object.freeze(parseSigningKeys(ENDPOINTS.STORE_SIGNING_KEYS)),
  }),
});

// -- bundle ids ---------------------------------------------------------------

/**
 * Ids that are safe to put into store paths, storage names and database
 * names: dot-separated labels of letters, digits, "_" and "-".
 */
const BUNDLE_ID_PATTERN = /^[A-Za-z0-9_-]+(\.[A-Za-z0-9_-]+)+$/;
export const MAX_BUNDLE_ID_LENGTH = 200;

export function isValidBundleId(id: unknown): id is string {
  return typeof id === 'string' && id.length <= MAX_BUNDLE_ID_LENGTH && BUNDLE_ID_PATTERN.test(id);
}

export function isLegacyBundleId(id: string): boolean {
  return LEGACY_BUNDLE_PREFIXES.some((prefix) => id.startsWith(prefix));
}

/** The current id of a legacy id; undefined for any other id. */
export function mapLegacyBundleId(id: string): string | undefined {
  const prefix = LEGACY_BUNDLE_PREFIXES.find((p) => id.startsWith(p));
  return prefix === undefined ? undefined : VEYRASYS_BUNDLE_PREFIX + id.slice(prefix.length);
}

export function resolveBundleId(id: string): string {
  return mapLegacyBundleId(id) ?? id;
}

/** Apps published by the maker itself (after mapping a legacy id). */
export function isFirstPartyBundleId(id: string): boolean {
  return resolveBundleId(id).startsWith(VEYRASYS_BUNDLE_PREFIX);
}

export function normalizeBundleAuthor(author: string | null | undefined): string {
  if (!author || author.toLowerCase().includes('corvant')) return DEFAULT_BUNDLE_AUTHOR;
  return author;
}

// -- addresses ------------------------------------------------------------------

// Ids are validated before anything is loaded; encoding keeps an odd id that
// slipped through from reaching another path of the store.
const seg = (id: string) => encodeURIComponent(id);
const bundleBase = (id: string) => `${VEYRASYS_CONFIG.STORE_URL}/bundles/${seg(id)}`;

export const getBundleUrl = (id: string, now = Date.now()) => `${bundleBase(id)}/bundle.js?v=${now}`;
export const getManifestUrl = (id: string, now = Date.now()) => `${bundleBase(id)}/manifest.json?v=${now}`;
export const getIconUrl = (id: string) => `${bundleBase(id)}/icon.svg`;
export const getSignatureUrl = (id: string) => `${bundleBase(id)}/signature`;
export const getLocaleUrl = (id: string, locale: string, now = Date.now()) =>
  `${bundleBase(id)}/locales/${encodeURIComponent(locale)}.json?v=${now}`;
export const getPublicKeyUrl = () => `${VEYRASYS_CONFIG.STORE_URL}/api/security/public-key`;
export const getHttpProxyUrl = () => VEYRASYS_CONFIG.GATEWAY_URL + VEYRASYS_CONFIG.GATEWAY.HTTP_PROXY;
export const getWsProxyUrl = (target: string) =>
  `${VEYRASYS_CONFIG.GATEWAY_URL}${VEYRASYS_CONFIG.GATEWAY.WS_PROXY}?url=${encodeURIComponent(target)}`;
export const getWebAppGatewayUrl = (target: string, appId: string) =>
  `${VEYRASYS_CONFIG.GATEWAY_URL}${VEYRASYS_CONFIG.GATEWAY.WEBAPP_GATEWAY}?url=${encodeURIComponent(target)}&app_id=${encodeURIComponent(appId)}`;
export const getWebAppTicketUrl = (target: string, appId: string) =>
  `${VEYRASYS_CONFIG.GATEWAY_URL}${VEYRASYS_CONFIG.GATEWAY.WEBAPP_GATEWAY}/ticket?url=${encodeURIComponent(target)}&app_id=${encodeURIComponent(appId)}`;
export const getWebAppGatewayUrlById = (webappId: string) =>
  `${VEYRASYS_CONFIG.GATEWAY_URL}${VEYRASYS_CONFIG.GATEWAY.WEBAPP_GATEWAY}?webapp_id=${encodeURIComponent(webappId)}`;

// -- first-party apps -----------------------------------------------------------

export interface FirstPartyApp {
  id: string;
  name: string;
  version: string;
  type: AppKind;
  author: string;
  description: string;
}

export const FIRST_PARTY_APPS: readonly FirstPartyApp[] = Object.freeze([
  {
    id: VEYRASYS_BUNDLE_IDS.ai,
    name: 'AI',
    version: '0.1.0',
    type: 'standalone',
    author: DEFAULT_BUNDLE_AUTHOR,
    description: 'AI assistant connected to user-configured LLM providers.',
  },
  {
    id: VEYRASYS_BUNDLE_IDS.store,
    name: 'Store',
    version: '0.1.0',
    type: 'standalone',
    author: DEFAULT_BUNDLE_AUTHOR,
    description: 'Browse, install and manage signed Veyra Sys apps.',
  },
]);

export const RETIRED_FIRST_PARTY_APP_IDS: readonly string[] = Object.freeze([VEYRASYS_BUNDLE_IDS.browser, VEYRASYS_BUNDLE_IDS.tor]);

export const BOOTSTRAP_VERSION = 2;
