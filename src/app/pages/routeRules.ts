// Which route a visitor may see, by whether a session is stored.
import { CLIENT_PATH, LOGIN_PATH } from '../shared/routes/paths';

/** A redirect target, or null to show the route. */
export type Redirect = string | null;

export function rootRedirect(hasSession: boolean): string {
  return hasSession ? CLIENT_PATH : LOGIN_PATH;
}

/** Login and password reset are for visitors without a session. */
export function authRedirect(hasSession: boolean): Redirect {
  return hasSession ? CLIENT_PATH : null;
}

export function clientRedirect(hasSession: boolean): Redirect {
  return hasSession ? null : LOGIN_PATH;
}

export function unknownPathRedirect(hasSession: boolean): string {
  return hasSession ? CLIENT_PATH : LOGIN_PATH;
}

/**
 * The address the visitor opened, relative to the page's base URL
 * ("/" for the start page), to come back to after logging in.
 */
export function returnPathFor(href: string, baseUri: string): string {
  const url = new URL(href);
  const basePath = new URL(baseUri).pathname.replace(/\/?$/, '/');
  const path = url.pathname.startsWith(basePath) ? url.pathname.slice(basePath.length) : url.pathname.replace(/^\//, '');
  return `/${path}${url.search}`;
}

/**
 * In hash mode the routes live under the basename inside the fragment. A
 * fragment outside it ("", "#/login") is moved under it, so "/" opens the
 * client instead of a blank page. Null when the fragment is already in place.
 */
export function hashUnderBasename(hash: string, basename: string): string | null {
  const base = `/${basename.replace(/^\/+|\/+$/g, '')}`;
  if (base === '/') return null;
  const path = hash.replace(/^#/, '') || '/';
  if (path === base || path.startsWith(`${base}/`) || path.startsWith(`${base}?`)) return null;
  return `#${base}${path.startsWith('/') ? path : `/${path}`}`;
}
