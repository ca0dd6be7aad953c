// The one stored login session, kept in the secure storage.
import { createLogger } from '../observability/logger';
import { getSecureItem, getSharedSecureItems, removeSecureItem, setSharedSecureItems } from './secureStorage';

export interface Session {
  /** Client-Server API origin, without trailing "/". */
  baseUrl: string;
  userId: string;
  deviceId: string;
  accessToken: string;
  refreshToken?: string;
}

export const SESSION_ITEM_KEYS = {
  accessToken: 'veyra_access_token',
  refreshToken: 'veyra_refresh_token',
  deviceId: 'veyra_device_id',
  userId: 'veyra_user_id',
  baseUrl: 'veyra_hs_base_url',
} as const;

export interface TokenPair {
  accessToken: string;
  refreshToken: string;
}

const log = createLogger();

/** undefined: not loaded yet; null: loaded, there is none. */
let cached: Session | null | undefined;
let loading: Promise<Session | null> | null = null;

export async function setFallbackSession(
  accessToken: string,
  deviceId: string,
  userId: string,
  baseUrl: string,
  refreshToken?: string,
): Promise<void> {
  await setSharedSecureItems({
    [SESSION_ITEM_KEYS.accessToken]: accessToken,
    [SESSION_ITEM_KEYS.deviceId]: deviceId,
    [SESSION_ITEM_KEYS.userId]: userId,
    [SESSION_ITEM_KEYS.baseUrl]: baseUrl,
    ...(refreshToken ? { [SESSION_ITEM_KEYS.refreshToken]: refreshToken } : {}),
  });
  if (!refreshToken) await removeSecureItem(SESSION_ITEM_KEYS.refreshToken);
  cached = { baseUrl, userId, deviceId, accessToken, ...(refreshToken ? { refreshToken } : {}) };
  loading = null;
}

/** Stores rotated tokens; an omitted refresh token keeps the stored one. */
export async function persistRotatedTokens(accessToken: string, refreshToken?: string): Promise<void> {
  // Refresh tokens are single-use: the pair is written together, never half,
  // where another context taking the refresh lock next reads it for sure.
  await setSharedSecureItems({
    [SESSION_ITEM_KEYS.accessToken]: accessToken,
    ...(refreshToken ? { [SESSION_ITEM_KEYS.refreshToken]: refreshToken } : {}),
  });
  if (cached) cached = { ...cached, accessToken, ...(refreshToken ? { refreshToken } : {}) };
}

/** Both tokens as stored right now (another tab may have rotated them). */
export async function loadPersistedTokenPairFresh(): Promise<TokenPair | null> {
  const items = await getSharedSecureItems([SESSION_ITEM_KEYS.accessToken, SESSION_ITEM_KEYS.refreshToken]);
  const accessToken = items[SESSION_ITEM_KEYS.accessToken];
  const refreshToken = items[SESSION_ITEM_KEYS.refreshToken];
  return accessToken && refreshToken ? { accessToken, refreshToken } : null;
}

async function readSession(): Promise<Session | null> {
  const [accessToken, refreshToken, deviceId, userId, baseUrl] = await Promise.all([
    getSecureItem(SESSION_ITEM_KEYS.accessToken),
    getSecureItem(SESSION_ITEM_KEYS.refreshToken),
    getSecureItem(SESSION_ITEM_KEYS.deviceId),
    getSecureItem(SESSION_ITEM_KEYS.userId),
    getSecureItem(SESSION_ITEM_KEYS.baseUrl),
  ]);
  if (!accessToken || !deviceId || !userId || !baseUrl) return null;
  return { baseUrl, userId, deviceId, accessToken, ...(refreshToken ? { refreshToken } : {}) };
}

/** The stored session, read once per page and cached (also when there is none). */
export function loadFallbackSession(): Promise<Session | null> {
  if (cached !== undefined) return Promise.resolve(cached);
  if (!loading) {
    const run = readSession().then(
      (session) => session,
      (err: unknown) => {
        log.error('[Sessions] Failed to load secure session', err);
        return null;
      },
    );
    loading = run;
    void run.then((session) => {
      // A login that finished meanwhile has already decided the cache.
      if (loading === run) {
        cached = session;
        loading = null;
      }
    });
  }
  return loading.then((session) => (cached !== undefined ? cached : session));
}

/** The cached session, or null while it is unknown or absent. */
export function getFallbackSession(): Session | null {
  return cached ?? null;
}
