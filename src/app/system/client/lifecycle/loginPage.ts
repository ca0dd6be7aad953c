// Leaving the messenger for a fresh login page.
import { LOGIN_PATH } from '../../../shared/routes/paths';

let loginHref: string = LOGIN_PATH;

/** The router's address of the login route (hash routing puts it in the fragment). */
export function setLoginPageHref(href: string): void {
  loginHref = href;
}

/**
 * Loads the login route as a new page, so nothing of the signed-in page
 * survives in memory. A target that differs only in its fragment would not
 * load a page by itself, so the page is then reloaded at it.
 */
export function loadLoginPage(location: Location = window.location): void {
  const target = new URL(loginHref, location.href);
  const current = new URL(location.href);
  const sameDocument = target.origin === current.origin && target.pathname === current.pathname && target.search === current.search;
  location.replace(target.href);
  if (sameDocument) location.reload();
}
