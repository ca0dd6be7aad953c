// The run-time client configuration served as "/config.json".
import { isRecord } from '../utils/values';

export interface HomeserverPolicy {
  /** Servers offered on the sign-in screen, in display order. */
  options?: string[];
  /** Servers users may sign in to (may include servers not offered). */
  allowed?: string[];
  /** Allow any server, also one typed as part of a user ID. */
  allowCustom?: boolean;
}

export interface RoutingConfig {
  /** Keep routes in the URL fragment instead of the path. */
  hash?: boolean;
  /** Route prefix inside the fragment (hash mode only). */
  basename?: string;
}

export interface ClientConfig {
  homeserver?: HomeserverPolicy;
  routing?: RoutingConfig;
}

const stringList = (v: unknown): string[] | undefined =>
  Array.isArray(v) ? v.filter((s): s is string => typeof s === 'string') : undefined;

/**
 * Reads a parsed "/config.json" body. Members of the wrong type are dropped
 * rather than trusted, so a hand-edited file cannot crash the policy helpers;
 * anything that is not an object is a configuration without members.
 */
export function parseClientConfig(raw: unknown): ClientConfig {
  if (!isRecord(raw)) return {};
  const config: ClientConfig = {};
  if (isRecord(raw.homeserver)) {
    const hs = raw.homeserver;
    const policy: HomeserverPolicy = {};
    const options = stringList(hs.options);
    const allowed = stringList(hs.allowed);
    if (options) policy.options = options;
    if (allowed) policy.allowed = allowed;
    if (typeof hs.allowCustom === 'boolean') policy.allowCustom = hs.allowCustom;
    config.homeserver = policy;
  }
  if (isRecord(raw.routing)) {
    const routing: RoutingConfig = {};
    if (typeof raw.routing.hash === 'boolean') routing.hash = raw.routing.hash;
    if (typeof raw.routing.basename === 'string') routing.basename = raw.routing.basename;
    config.routing = routing;
  }
  return config;
}
