// Pure rules of web apps: the frame rules (kept with the platform core, which
// opens web apps from deep links too), the owner's name and the list search.
import type { InstalledWebApp } from '../../system/veyrasys-core';

export { webAppFrameSource, gatewayFrameOrigin, webAppHost, isWebAddress, WEBAPP_GATEWAY_PATH, type FrameEnv, type WebAppFrame } from '../../system/veyrasys-core';

/** The owner's user id without "@" and without the server part. */
export function ownerName(ownerUserId: string): string {
  const body = ownerUserId.startsWith('@') ? ownerUserId.slice(1) : ownerUserId;
  const colon = body.indexOf(':');
  return colon >= 0 ? body.slice(0, colon) : body;
}

/** Installed web apps whose name or address contains the search text (case-insensitive). */
export function filterWebApps(apps: readonly InstalledWebApp[], search: string): InstalledWebApp[] {
  const query = search.trim().toLowerCase();
  if (!query) return [...apps];
  return apps.filter((app) => app.name.toLowerCase().includes(query) || app.url.toLowerCase().includes(query));
}
