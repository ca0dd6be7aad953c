// Sign-in policy: which homeservers the client offers and accepts, and where
// their Client-Server API lives.
import type { ClientConfig } from './clientConfig';
import {
  HOMESERVER_SERVER_NAME,
  HOMESERVER_URL,
  ENDPOINTS,
} from './endpoints';

/** Server name → Client-Server API origin for the servers we run. */
export const KNOWN_SERVERS: Readonly<Record<string, string>> = Object.freeze({
  [HOMESERVER_SERVER_NAME.toLowerCase()]: HOMESERVER_URL,
  [ENDPOINTS.STAGING_HOMESERVER_SERVER_NAME.toLowerCase()]: ENDPOINTS.STAGING_HOMESERVER_URL,
});

/** Old server name → current server name. */
export const LEGACY_SERVER_ALIASES: Readonly<Record<string, string>> = Object.freeze({});

/** The server offered when the configuration offers nothing usable. */
export const DEFAULT_SIGN_IN_SERVER = HOMESERVER_SERVER_NAME;

export function canonicalHomeserverName(server: string): string {
  let name = server;
  // The scheme match is case-sensitive on purpose: "HTTPS://" is kept.
  if (name.startsWith('https://')) name = name.slice('https://'.length);
  else if (name.startsWith('http://')) name = name.slice('http://'.length);
  const slash = name.indexOf('/');
  if (slash !== -1) name = name.slice(0, slash);
  name = name.toLowerCase();
  return Object.prototype.hasOwnProperty.call(LEGACY_SERVER_ALIASES, name) ? LEGACY_SERVER_ALIASES[name] : name;
}

export function isAllowedHomeserver(server: string, allowed: readonly string[]): boolean {
  const wanted = canonicalHomeserverName(server);
  return allowed.some((name) => canonicalHomeserverName(name) === wanted);
}

export function clientAllowedServer(config: ClientConfig, server: string): boolean {
  const policy = config.homeserver;
  if (policy?.allowCustom === true) return true;
  const allowed = policy?.allowed;
  if (!allowed || allowed.length === 0) return false;
  return isAllowedHomeserver(server, allowed);
}

/** Servers to offer on the sign-in screen; never empty. */
export function clientSignInServers(config: ClientConfig): string[] {
  const offered = (config.homeserver?.options ?? []).filter((s) => clientAllowedServer(config, s));
  return offered.length > 0 ? offered : [DEFAULT_SIGN_IN_SERVER];
}

/** Client-Server API origin for a server name or address. */
export function resolveHomeserverApiBase(server: string): string {
  const name = canonicalHomeserverName(server);
  if (Object.prototype.hasOwnProperty.call(KNOWN_SERVERS, name)) return KNOWN_SERVERS[name];
  if (server.startsWith('http://') || server.startsWith('https://')) return server.replace(/\/+$/, '');
  return `https://${server}`;
}
