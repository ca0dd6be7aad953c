// Build-time endpoint settings. Every origin can be overridden from the
// environment so that tests and the demo build a client pointed at local
// stand-ins; the defaults are the product's own services.
const DEFAULTS = {
  HOMESERVER_URL: 'https://matrix.veyra.chat',
  HOMESERVER_SERVER_NAME: 'veyra.chat',
  STAGING_HOMESERVER_URL: 'https://matrix.staging.veyra.chat',
  STAGING_HOMESERVER_SERVER_NAME: 'staging.veyra.chat',
  MATRIX_LINK_BASE: 'https://link.veyra.chat',
  STORE_URL: 'https://store.veyra.chat',
  GATEWAY_URL: 'https://gateway.veyra.chat',
  WEBAPP_ORIGIN: 'https://apps.veyra.chat',
  DOCS_URL: 'https://docs.veyra.chat',
  ANON_BROWSER_URL: 'https://browse.veyra.chat',
  WINDOWS_UPDATE_SERVER: 'https://updates.veyra.chat',
  APPLE_UPDATE_SERVER: 'https://updates.veyra.chat',
  LINUX_UPDATE_SERVER: 'https://updates.veyra.chat',
  ANDROID_UPDATE_SERVER: 'https://updates.veyra.chat',
  CLIENT_URL: 'https://veyra.chat',
  HUB_URL: 'https://hub.veyra.chat',
  DEVELOPER_URL: 'https://developers.veyra.chat',
  SENTRY_DSN: '',
  // Comma-separated Base64 SPKI Ed25519 keys of the app store; the client runs
  // only bundles signed by one of them (empty: no bundle runs).
  STORE_SIGNING_KEYS: '',
};

const strip = (url) => url.replace(/\/+$/, '');

/** Resolves the endpoint table from `env` (defaults to process.env). */
export function resolveEndpoints(env = process.env) {
  const v = {};
  for (const [key, def] of Object.entries(DEFAULTS)) {
    const raw = env[`VEYRA_${key}`] ?? env[key];
    v[key] = raw !== undefined && raw !== '' ? raw : def;
  }
  for (const key of Object.keys(v)) {
    if (key.endsWith('_URL') || key.endsWith('_ORIGIN') || key.endsWith('_SERVER') || key === 'MATRIX_LINK_BASE') {
      v[key] = strip(v[key]);
    }
  }
  return {
    HOMESERVER_URL: v.HOMESERVER_URL,
    HOMESERVER_SERVER_NAME: v.HOMESERVER_SERVER_NAME,
    STAGING_HOMESERVER_URL: v.STAGING_HOMESERVER_URL,
    STAGING_HOMESERVER_SERVER_NAME: v.STAGING_HOMESERVER_SERVER_NAME,
    MATRIX_LINK_BASE: v.MATRIX_LINK_BASE,
    STORE_URL: v.STORE_URL,
    GATEWAY_URL: v.GATEWAY_URL,
    WEBAPP_ORIGIN: v.WEBAPP_ORIGIN,
    DOCS_URL: v.DOCS_URL,
    ANON_BROWSER_URL: v.ANON_BROWSER_URL,
    WINDOWS_DESKTOP_LATEST_URL: `${v.WINDOWS_UPDATE_SERVER}/veyra/desktop/releases/latest.json`,
    APPLE_MACOS_LATEST_URL: `${v.APPLE_UPDATE_SERVER}/veyra/macos/releases/latest.json`,
    APPLE_IOS_LATEST_URL: `${v.APPLE_UPDATE_SERVER}/veyra/ios/releases/latest.json`,
    APPLE_IOS_MANIFEST_URL: `${v.APPLE_UPDATE_SERVER}/veyra/ios/releases/latest.plist`,
    LINUX_DESKTOP_LATEST_URL: `${v.LINUX_UPDATE_SERVER}/veyra/appimage/releases/latest.json`,
    ANDROID_LATEST_URL: `${v.ANDROID_UPDATE_SERVER}/veyra/mobile/releases/latest.json`,
    CLIENT_URL: v.CLIENT_URL,
    HUB_URL: v.HUB_URL,
    DEVELOPER_URL: v.DEVELOPER_URL,
    SENTRY_DSN: v.SENTRY_DSN,
    STORE_SIGNING_KEYS: v.STORE_SIGNING_KEYS.split(',').map((k) => k.trim()).filter(Boolean).join(','),
  };
}

/** The shipped "/config.json": the product homeserver offered and allowed. */
export function clientConfigFor(endpoints, env = process.env) {
  const extraAllowed = (env.VEYRA_ALLOWED_SERVERS ?? '').split(',').map((s) => s.trim()).filter(Boolean);
  return {
    homeserver: {
      options: [endpoints.HOMESERVER_SERVER_NAME],
      allowed: [endpoints.HOMESERVER_SERVER_NAME, ...extraAllowed],
      allowCustom: false,
    },
    routing: { hash: env.VEYRA_ROUTING_HASH === '1', basename: '/' },
  };
}
