// Opening web apps: installed ones (community web apps, through the gateway)
// and the ones deep links name.
import { createLogger } from '../observability/logger';
import { VEYRASYS_CONFIG } from './config';
import { installedWebAppsRegistry, openWebApps } from './registry/installedWebApps';
import type { InstalledWebApp } from './types';
import { isWebAddress, webAppFrameSource, type FrameEnv } from './webAppFrames';

const log = createLogger('WebApps');

export function currentFrameEnv(): FrameEnv {
  return { clientOrigin: window.location.origin, gatewayUrl: VEYRASYS_CONFIG.GATEWAY_URL };
}

/** Shows an installed web app (its page comes through the gateway by its id). */
export function openInstalledWebApp(app: InstalledWebApp): void {
  openWebApps.getState().openWebApp({ id: app.id, name: app.name, url: app.url, ...(isWebAddress(app.iconUrl) ? { iconUrl: app.iconUrl } : {}), viaGateway: true });
  void installedWebAppsRegistry.getState().updateLastUsed(app.id);
}

/**
 * A "/webapp/<id>?name=…&url=…" link: an installed web app of that id opens
 * as installed; any other only when its address may be framed.
 */
export function openWebAppFromDeepLink(link: { appId: string; name: string; url: string }): void {
  const installed = installedWebAppsRegistry.getState().getInstalledWebApp(link.appId);
  if (installed) {
    openInstalledWebApp(installed);
    return;
  }
  const frame = webAppFrameSource({ id: link.appId, url: link.url }, currentFrameEnv());
  if (frame.kind === 'refused' || frame.kind === 'missing') {
    log.warn(`A link asked to open ${link.appId} at an address that cannot be shown here`);
    return;
  }
  openWebApps.getState().openWebApp({ id: link.appId, name: link.name, url: link.url });
}

/** Opens the address outside the client, in a new window that gets neither opener nor referrer. */
export function openOutside(url: string): void {
  if (!isWebAddress(url)) return;
  window.open(url, '_blank', 'noopener,noreferrer');
}
