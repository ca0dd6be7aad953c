import { MatrixError, TokenRefreshLogoutError, type MatrixClient } from 'matrix-js-sdk';
import type { TokenRefreshFunction } from './tokenRefresh';

// The Matrix client library only rotates tokens by itself for OAuth-native
// sessions. Its token manager still does everything else we need: it refreshes
// on M_UNKNOWN_TOKEN (unless the known expiry is a minute or more away, which
// means the session really ended), refreshes before a request when the expiry
// is under 500 ms away, runs one refresh at a time and repeats the request.
// We plug our refresh operation into the one step it cannot do for a
// password-login session.

type RefreshOutcome = 'success' | 'failure' | 'logout';

interface TokenManagerInternals {
  opts: { accessToken?: string; refreshToken?: string };
  latestTokenRefreshExpiry?: Date;
  doTokenRefresh(attempt?: number): Promise<RefreshOutcome>;
}

export interface InstallTokenRefreshOptions {
  sleep?: (ms: number) => Promise<void>;
  /** Initial expiry of the access token, when the login answer gave one. */
  expiry?: Date;
}

function tokenManagerOf(client: MatrixClient): TokenManagerInternals {
  const manager = (client.http as unknown as { tokenManager?: Partial<TokenManagerInternals> }).tokenManager;
  if (!manager || typeof manager.doTokenRefresh !== 'function' || typeof manager.opts !== 'object') {
    throw new Error('This Matrix client library version offers no token manager to refresh through');
  }
  return manager as TokenManagerInternals;
}

/** Back-off before a repeated refresh, as the library does: 1 s × min(32, 2^attempt) from the second attempt on. */
export function refreshBackoffMs(attempt: number | undefined): number {
  return attempt && attempt > 1 ? 1000 * Math.min(32, 2 ** attempt) : 0;
}

/**
 * Makes `client` rotate its tokens through `refresh`. A Matrix error from the
 * refresh ends the session (the library emits its session-logged-out event);
 * any other failure fails only the request that needed the refresh.
 */
export function installTokenRefresh(client: MatrixClient, refresh: TokenRefreshFunction, options: InstallTokenRefreshOptions = {}): void {
  const manager = tokenManagerOf(client);
  const sleep = options.sleep ?? ((ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms)));
  if (options.expiry) manager.latestTokenRefreshExpiry = options.expiry;

  manager.doTokenRefresh = async (attempt) => {
    const held = manager.opts.refreshToken;
    if (!held) return 'logout';
    const backoff = refreshBackoffMs(attempt);
    if (backoff > 0) await sleep(backoff);
    try {
      const tokens = await refresh(held);
      manager.opts.accessToken = tokens.accessToken;
      manager.opts.refreshToken = tokens.refreshToken;
      manager.latestTokenRefreshExpiry = tokens.expiry;
      return 'success';
    } catch (error) {
      if (error instanceof MatrixError || error instanceof TokenRefreshLogoutError) {
        console.error('[TokenRefresh] The homeserver refused the token refresh; ending the session', error);
        return 'logout';
      }
      console.warn('[TokenRefresh] Token refresh failed; the request that needed it fails', error);
      return 'failure';
    }
  };
}
