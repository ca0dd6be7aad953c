export interface AppGatewayOptions {
  port?: number;
  host?: string;
  /** Asked who a bearer token belongs to (whoami); without it any non-empty token passes. */
  homeserverUrl?: string | null;
  /** Host names the proxies may reach (loopback by default). */
  allowHosts?: string[];
  controlToken?: string | null;
}

export interface AppGateway {
  url: string;
  stats: Array<{ appId: string; action: string; userId: string | null }>;
  proxied: Array<{ userId: string; method: string; url: string }>;
  /** Community web-app pages served by id, in request order. */
  webPages: Array<{ webappId: string; url: string }>;
  close(): Promise<void>;
}

export const LOOPBACK_HOSTS: string[];
export function startAppGateway(options?: AppGatewayOptions): Promise<AppGateway>;
