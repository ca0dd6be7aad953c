import { createClient } from 'matrix-js-sdk';
import { createHomeserverFetch } from '../gate';
import { withTokenRefreshLock } from './tokenRefreshLock';

export const REFRESH_TOKEN_UNAVAILABLE_MESSAGE = 'Refresh token is no longer available';

export interface TokenPair {
  accessToken: string;
  refreshToken: string;
}

/** The slice of the session store that token rotation needs (reads are fresh, under the lock). */
export interface TokenPersistence {
  /** Both tokens read fresh from secure storage, or nothing when either is missing. */
  loadPersistedTokenPairFresh(): Promise<TokenPair | null | undefined>;
  /** Stores the access token and, when given, the refresh token (an omitted one keeps the stored one). */
  persistRotatedTokens(accessToken: string, refreshToken?: string): Promise<void>;
}

/** Same shape as the library's `AccessTokens`. */
export interface RefreshedTokens {
  accessToken: string;
  refreshToken: string;
  expiry?: Date;
}

export type TokenRefreshFunction = (refreshToken: string) => Promise<RefreshedTokens>;

/** The homeserver's answer to /refresh. */
export interface RefreshResponse {
  access_token: string;
  refresh_token?: string;
  expires_in_ms?: number;
}

export interface TokenRefreshDeps {
  tokens: TokenPersistence;
  /** Calls /refresh; by default through a bare client whose requests pass the rate-limit gate. */
  requestRefresh?: (refreshToken: string) => Promise<RefreshResponse>;
  withLock?: <T>(operation: () => Promise<T>) => Promise<T>;
  now?: () => number;
  /** True once the page logs out: a refresh then touches neither the server nor the storage being wiped. */
  stopped?: () => boolean;
}

function bareClientRefresh(baseUrl: string): (refreshToken: string) => Promise<RefreshResponse> {
  let client: ReturnType<typeof createClient> | undefined;
  return (refreshToken) => {
    client ??= createClient({ baseUrl, fetchFn: createHomeserverFetch(baseUrl) });
    // The library tries /v3/refresh and falls back to /v1 on M_UNRECOGNIZED.
    return client.refreshToken(refreshToken) as Promise<RefreshResponse>;
  };
}

/**
 * The refresh operation handed to the Matrix client: rotates the token pair
 * at most once across all browsing contexts and stores the new pair before
 * the library continues (refresh tokens are single-use).
 */
export function createTokenRefreshFunction(baseUrl: string, deps: TokenRefreshDeps): TokenRefreshFunction {
  const requestRefresh = deps.requestRefresh ?? bareClientRefresh(baseUrl.replace(/\/+$/, ''));
  const withLock = deps.withLock ?? withTokenRefreshLock;
  const now = deps.now ?? Date.now;

  return (heldRefreshToken) =>
    withLock(async () => {
      // Reading the sealed pair would open (and so bring back) the key database that logging out deletes.
      if (deps.stopped?.()) throw new Error(REFRESH_TOKEN_UNAVAILABLE_MESSAGE);
      const stored = await deps.tokens.loadPersistedTokenPairFresh();
      if (!stored?.accessToken || !stored.refreshToken) throw new Error(REFRESH_TOKEN_UNAVAILABLE_MESSAGE);

      if (stored.refreshToken !== heldRefreshToken) {
        // Another context rotated the pair already; the fresh read brought this
        // context up to date. Writing the pair back would be wrong: should the
        // read ever lag behind the other context's write, it would replace the
        // newer pair with a spent one.
        return { accessToken: stored.accessToken, refreshToken: stored.refreshToken };
      }

      const answer = await requestRefresh(heldRefreshToken);
      if (typeof answer?.access_token !== 'string' || answer.access_token === '') {
        throw new Error('The homeserver answered the token refresh without an access token');
      }
      const refreshToken = typeof answer.refresh_token === 'string' && answer.refresh_token !== '' ? answer.refresh_token : heldRefreshToken;
      await deps.tokens.persistRotatedTokens(answer.access_token, refreshToken);
      const tokens: RefreshedTokens = { accessToken: answer.access_token, refreshToken };
      if (typeof answer.expires_in_ms === 'number' && Number.isFinite(answer.expires_in_ms)) {
        tokens.expiry = new Date(now() + answer.expires_in_ms);
      }
      return tokens;
    });
}
