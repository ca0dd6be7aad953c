// Where the homeserver of a typed user id lives: its client discovery
// document ("/.well-known/matrix/client"), or the server's host itself.
import { resolveHomeserverApiBase } from '../../shared/config/homeserver';
import { isRecord, stripTrailingSlashes } from '../../shared/utils/values';
import { HttpError, getJson } from '../../system/client/http';

export type DiscoveryOutcome =
  /** No document: use the host itself. */
  | { kind: 'none' }
  | { kind: 'found'; baseUrl: string; identityServer?: string }
  /** A document that cannot be read. */
  | { kind: 'failure' }
  /** A document that points somewhere we must not go. */
  | { kind: 'error' };

/** Reads the discovery answer; `status` null means the request never got an answer. */
export function interpretDiscovery(status: number | null, body: unknown): DiscoveryOutcome {
  if (status === null || status === 404) return { kind: 'none' };
  if (status !== 200 || !isRecord(body)) return { kind: 'failure' };
  const homeserver = body['m.homeserver'];
  const baseUrl = isRecord(homeserver) ? homeserver.base_url : undefined;
  if (typeof baseUrl !== 'string') return { kind: 'failure' };
  if (!baseUrl.startsWith('http://') && !baseUrl.startsWith('https://')) return { kind: 'error' };
  const identity = body['m.identity_server'];
  const identityUrl = isRecord(identity) && typeof identity.base_url === 'string' ? stripTrailingSlashes(identity.base_url) : undefined;
  return { kind: 'found', baseUrl: stripTrailingSlashes(baseUrl), ...(identityUrl ? { identityServer: identityUrl } : {}) };
}

/** The API origin for `server`, or null when discovery failed or pointed elsewhere. */
export async function discoverHomeserver(server: string): Promise<string | null> {
  const host = stripTrailingSlashes(resolveHomeserverApiBase(server));
  let outcome: DiscoveryOutcome;
  try {
    const { status, data } = await getJson(`${host}/.well-known/matrix/client`, { acceptAnyStatus: true });
    outcome = interpretDiscovery(status, data);
  } catch (err) {
    // No answer at all (network, time-out): there is no document to follow.
    outcome = err instanceof HttpError ? interpretDiscovery(null, undefined) : { kind: 'failure' };
  }
  if (outcome.kind === 'none') return host;
  if (outcome.kind === 'found') return outcome.baseUrl;
  return null;
}
