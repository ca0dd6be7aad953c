// Which offered homeserver the signed-out screens talk to, remembered
// across visits in plain storage (it is needed before any session exists
// and is not secret).
import { canonicalHomeserverName } from '../../shared/config/homeserver';

export const AUTH_SERVER_STORAGE_KEY = 'veyra_web_auth_server';

/** The remembered server when it is still offered, else the first offered one. */
export function selectSignInServer(offered: readonly string[], remembered: string | null): string {
  if (remembered) {
    const wanted = canonicalHomeserverName(remembered);
    const match = offered.find((server) => canonicalHomeserverName(server) === wanted);
    if (match) return match;
  }
  return offered[0];
}

export function readRememberedServer(): string | null {
  try {
    return localStorage.getItem(AUTH_SERVER_STORAGE_KEY);
  } catch {
    return null;
  }
}

export function rememberServer(server: string): void {
  try {
    localStorage.setItem(AUTH_SERVER_STORAGE_KEY, canonicalHomeserverName(server));
  } catch {
    /* storage full or disabled: the choice lasts for this page only */
  }
}
