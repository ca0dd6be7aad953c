export interface WebAppDeepLink {
  appId: string;
  name: string;
  /** Present only for an https: address; anything else just switches to "apps". */
  url?: string;
}

const WEBAPP_PATH_PREFIX = '/webapp/';

/** Reads a "/webapp/<id>?name=…&url=…" deep link from the window location, or null when the path is not one. */
export function parseWebAppDeepLink(pathname: string, search: string): WebAppDeepLink | null {
  if (!pathname.startsWith(WEBAPP_PATH_PREFIX)) return null;
  let appId: string;
  try {
    appId = decodeURIComponent(pathname.slice(WEBAPP_PATH_PREFIX.length));
  } catch {
    appId = pathname.slice(WEBAPP_PATH_PREFIX.length);
  }
  const query = new URLSearchParams(search);
  const link: WebAppDeepLink = { appId, name: query.get('name') || 'WebApp' };
  const raw = query.get('url');
  if (raw) {
    try {
      if (new URL(raw).protocol === 'https:') link.url = raw;
    } catch {
      // not an absolute URL: ignored
    }
  }
  return link;
}
