// Where to go after a successful login: the page the visitor first opened.
// Kept per window, so a second window does not inherit it.

export const AFTER_LOGIN_REDIRECT_KEY = 'after_login_redirect_url';

const EXCLUDED = ['/login', '/register', '/reset-password'];

function storage(): Storage | null {
  try {
    return typeof sessionStorage === 'undefined' ? null : sessionStorage;
  } catch {
    return null; // storage disabled by the browser
  }
}

/**
 * Only in-app paths are ever followed: "//host" or "/\\host" would leave the
 * client once handed to the router or the address bar.
 */
export function isInAppPath(path: string): boolean {
  return path.startsWith('/') && !path.startsWith('//') && !path.startsWith('/\\');
}

export function setAfterLoginRedirectPath(path: string): void {
  if (!isInAppPath(path)) return;
  if (EXCLUDED.some((part) => path.includes(part))) return;
  try {
    storage()?.setItem(AFTER_LOGIN_REDIRECT_KEY, path);
  } catch {
    /* quota or disabled storage: the user simply lands on the messenger */
  }
}

export function getAfterLoginRedirectPath(): string | null {
  const path = storage()?.getItem(AFTER_LOGIN_REDIRECT_KEY) ?? null;
  return path !== null && isInAppPath(path) ? path : null;
}

export function deleteAfterLoginRedirectPath(): void {
  storage()?.removeItem(AFTER_LOGIN_REDIRECT_KEY);
}
