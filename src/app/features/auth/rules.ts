// Small rules of the login screens: the rate-limit wait, the texts for each
// failure kind, and where a finished login goes.
import type { TFunction } from '../../shared/i18n';
import { CLIENT_PATH } from '../../shared/routes/paths';
import type { LoginErrorKind } from './login';

/** Without a usable wait from the server the form waits a minute. */
export const DEFAULT_RATE_LIMIT_WAIT_MS = 60_000;

export function rateLimitedUntil(now: number, retryAfterMs: number | undefined): number {
  return now + (typeof retryAfterMs === 'number' && Number.isFinite(retryAfterMs) ? retryAfterMs : DEFAULT_RATE_LIMIT_WAIT_MS);
}

/** Whole seconds left, rounded up; 0 once the wait is over. */
export function remainingSeconds(until: number, now: number): number {
  return Math.max(0, Math.ceil((until - now) / 1000));
}

/** The password form's message for a failure (rate limits have their own, see the form). */
export function passwordLoginErrorText(t: TFunction, kind: LoginErrorKind | 'StoreFailed'): string {
  switch (kind) {
    case 'ServerNotAllowed':
      return t('auth.error_server_not_allowed');
    case 'InvalidServer':
      return t('auth.error_invalid_server');
    case 'Forbidden':
      return t('auth.error_forbidden');
    case 'UserDeactivated':
      return t('auth.error_user_deactivated');
    case 'InvalidRequest':
      return t('auth.error_invalid_request');
    case 'RefreshUnavailable':
      return t('auth.error_refresh_unavailable');
    case 'StoreFailed':
      return t('auth.error_store_session');
    default:
      return t('auth.error_login_failed');
  }
}

/** The "Token Login" box's message for a failure. */
export function tokenLoginErrorText(t: TFunction, kind: LoginErrorKind | 'StoreFailed'): string {
  switch (kind) {
    case 'Forbidden':
      return t('auth.token_error_forbidden');
    case 'UserDeactivated':
      return t('auth.error_user_deactivated');
    case 'InvalidRequest':
      return t('auth.token_error_invalid_request');
    case 'RateLimited':
      return t('auth.token_error_rate_limited');
    case 'RefreshUnavailable':
      return t('auth.error_refresh_unavailable');
    case 'StoreFailed':
      return t('auth.error_store_session');
    default:
      return t('auth.token_error_unknown');
  }
}

/** The stored return path wins; the messenger otherwise. */
export function afterLoginTarget(returnPath: string | null): string {
  return returnPath ?? CLIENT_PATH;
}

/**
 * In hash routing the router reads its search parameters from the fragment,
 * so a `loginToken` handed over in the page's own query ("/?loginToken=…#/login")
 * is moved there. Returns the token and the page address without it, or null.
 */
export function takePageLoginToken(href: string): { token: string; cleanHref: string } | null {
  const url = new URL(href);
  const token = url.searchParams.get('loginToken');
  if (!token) return null;
  url.searchParams.delete('loginToken');
  return { token, cleanHref: url.toString() };
}
