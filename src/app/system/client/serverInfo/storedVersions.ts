// The homeserver's versions as the last successful check found them, kept so
// that the next start can go on without waiting for the server (and can start
// at all while it is unreachable). Logging out clears them with the rest.
import { parseServerVersions, type ServerVersions } from './serverInfo';
import { pageStorage } from '../../../shared/utils/pageStorage';
import { recentVersionsAnswer } from './answeredVersions';

export const STORED_VERSIONS_KEY = 'veyra_server_versions';

type KeyValueStorage = Pick<Storage, 'getItem' | 'setItem'>;

/** The stored versions of `baseUrl`, or null (none, another server's, or unreadable). */
export function loadStoredVersions(baseUrl: string, storage: KeyValueStorage | null = pageStorage()): ServerVersions | null {
  try {
    const raw = storage?.getItem(STORED_VERSIONS_KEY);
    if (!raw) return null;
    const value = JSON.parse(raw) as { baseUrl?: unknown; versions?: unknown; unstable_features?: unknown };
    if (!value || typeof value !== 'object' || value.baseUrl !== baseUrl) return null;
    const parsed = parseServerVersions(value);
    return parsed.versions.length ? parsed : null;
  } catch {
    return null;
  }
}

export function storeVersions(baseUrl: string, versions: ServerVersions, storage: KeyValueStorage | null = pageStorage()): void {
  try {
    storage?.setItem(STORED_VERSIONS_KEY, JSON.stringify({ baseUrl, versions: versions.versions, unstable_features: versions.unstableFeatures }));
  } catch {
    // Storage refused: the next start checks the server first, as without.
  }
}

/** The versions `baseUrl` told this page moments ago (the login screen's check), or null. */
export function loadAnsweredVersions(baseUrl: string, now: number = Date.now()): ServerVersions | null {
  const body = recentVersionsAnswer(baseUrl, now);
  if (body === undefined) return null;
  const parsed = parseServerVersions(body);
  return parsed.versions.length ? parsed : null;
}
