// Endpoint settings baked in at build time (see tools/endpoints.mjs).
export interface Endpoints {
  HOMESERVER_URL: string;
  HOMESERVER_SERVER_NAME: string;
  STAGING_HOMESERVER_URL: string;
  STAGING_HOMESERVER_SERVER_NAME: string;
  MATRIX_LINK_BASE: string;
  STORE_URL: string;
  GATEWAY_URL: string;
  WEBAPP_ORIGIN: string;
  DOCS_URL: string;
  ANON_BROWSER_URL: string;
  WINDOWS_DESKTOP_LATEST_URL: string;
  APPLE_MACOS_LATEST_URL: string;
  APPLE_IOS_LATEST_URL: string;
  APPLE_IOS_MANIFEST_URL: string;
  LINUX_DESKTOP_LATEST_URL: string;
  ANDROID_LATEST_URL: string;
  CLIENT_URL: string;
  HUB_URL: string;
  DEVELOPER_URL: string;
  SENTRY_DSN: string;
  /** Comma-separated Base64 SPKI Ed25519 keys the app store may sign bundles with. */
  STORE_SIGNING_KEYS: string;
}

declare const __VEYRA_ENDPOINTS__: Endpoints;

export const ENDPOINTS: Readonly<Endpoints> = Object.freeze({ ...__VEYRA_ENDPOINTS__ });

export const {
  HOMESERVER_URL,
  HOMESERVER_SERVER_NAME,
  MATRIX_LINK_BASE,
  STORE_URL,
  GATEWAY_URL,
  WEBAPP_ORIGIN,
  DOCS_URL,
} = ENDPOINTS;
