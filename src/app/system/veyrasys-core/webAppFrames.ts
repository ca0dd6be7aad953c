// Which address a web app's frame may load: the gateway's page proxy, or an
// https page of another origin than the client. Never the client's own
// origin: the frame runs scripts with same-origin access.
import type { OpenWebApp } from './types';

export interface FrameEnv {
  /** The client's own origin (window.location.origin). */
  clientOrigin: string;
  /** The gateway base URL. */
  gatewayUrl: string;
}

/**
 * What a web app's frame loads. "gateway": the gateway's web-page proxy (the
 * page never talks to the web app's own server from this device: that is
 * what the privacy promise needs); "direct": an https address of another
 * origin. Anything else is refused: the frame may run scripts with
 * same-origin access, so a page of the client's own origin would get the
 * client itself.
 */
export type WebAppFrame = { kind: 'gateway'; src: string } | { kind: 'direct'; src: string } | { kind: 'refused' } | { kind: 'missing' };

export const WEBAPP_GATEWAY_PATH = '/api/webapp';

function parse(url: string): URL | null {
  try {
    return new URL(url);
  } catch {
    return null;
  }
}

/** The gateway's origin when frames may load from it: a real origin that is not the client's. */
export function gatewayFrameOrigin(env: FrameEnv): string | null {
  const gateway = parse(env.gatewayUrl);
  if (!gateway || (gateway.protocol !== 'https:' && gateway.protocol !== 'http:')) return null;
  return gateway.origin === env.clientOrigin ? null : gateway.origin;
}

export function webAppFrameSource(app: Pick<OpenWebApp, 'id' | 'url' | 'viaGateway'>, env: FrameEnv): WebAppFrame {
  if (!app.url) return { kind: 'missing' };
  const gatewayOrigin = gatewayFrameOrigin(env);
  if (app.viaGateway) {
    if (!gatewayOrigin) return { kind: 'refused' };
    return { kind: 'gateway', src: `${env.gatewayUrl.replace(/\/+$/, '')}${WEBAPP_GATEWAY_PATH}?webapp_id=${encodeURIComponent(app.id)}` };
  }
  const url = parse(app.url);
  if (!url || url.origin === env.clientOrigin) return { kind: 'refused' };
  if (gatewayOrigin && url.origin === gatewayOrigin) {
    return url.pathname === WEBAPP_GATEWAY_PATH ? { kind: 'gateway', src: url.href } : { kind: 'direct', src: url.href };
  }
  return url.protocol === 'https:' ? { kind: 'direct', src: url.href } : { kind: 'refused' };
}

/** The host name of an address, or null when it cannot be parsed. */
export function webAppHost(url: string): string | null {
  const parsed = parse(url);
  return parsed && parsed.hostname ? parsed.hostname : null;
}

/** Addresses the client opens outside itself, or uses as icons: http and https only. */
export function isWebAddress(url: string | null | undefined): url is string {
  const parsed = url ? parse(url) : null;
  return parsed !== null && (parsed.protocol === 'https:' || parsed.protocol === 'http:');
}
