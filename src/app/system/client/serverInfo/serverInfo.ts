// What the messenger learns about its homeserver: the versions check before
// the client starts, and capabilities, media configuration and the product
// capability record in the background once it runs.
import type { Capabilities, MatrixClient } from 'matrix-js-sdk';
import { isRecord } from '../../../shared/utils/values';
import { createLogger } from '../../observability/logger';
import { getJson as sharedGetJson, HttpError, type HttpRequestOptions } from '../http';
import { PRODUCT_CAPABILITY_PATH, computeHomeserverProfile, type HomeserverProfile, type ProductCapabilityRecord } from './homeserverProfile';

const log = createLogger('ServerInfo');

export interface ServerVersions {
  versions: string[];
  unstableFeatures: Record<string, boolean>;
}

export const NO_SERVER_VERSIONS: ServerVersions = Object.freeze({ versions: [], unstableFeatures: {} }) as ServerVersions;

/** The media repository's configuration ("m.upload.size"). */
export type MediaConfig = Awaited<ReturnType<MatrixClient['getMediaConfig']>>;

/** The shared HTTP client's JSON request, as this module uses it. */
export type GetJson = (url: string, options?: Pick<HttpRequestOptions, 'withAccessToken' | 'acceptAnyStatus'>) => Promise<{ status: number; data: unknown }>;

export function parseServerVersions(body: unknown): ServerVersions {
  if (!isRecord(body)) return NO_SERVER_VERSIONS;
  const versions = Array.isArray(body.versions) ? body.versions.filter((v): v is string => typeof v === 'string') : [];
  const unstableFeatures: Record<string, boolean> = {};
  if (isRecord(body.unstable_features)) {
    for (const [name, on] of Object.entries(body.unstable_features)) if (typeof on === 'boolean') unstableFeatures[name] = on;
  }
  return { versions, unstableFeatures };
}

/** GET /_matrix/client/versions at `baseUrl`; fails like any request of the shared HTTP client. */
export async function checkHomeserverVersions(baseUrl: string, getJson: GetJson = sharedGetJson): Promise<ServerVersions> {
  const answer = await getJson(`${baseUrl.replace(/\/+$/, '')}/_matrix/client/versions`);
  return parseServerVersions(answer.data);
}

/** Statuses that mean "this homeserver has no product capability record". */
const ABSENT_STATUSES = new Set([404, 401, 403]);

/**
 * The product capability record, or null when the homeserver has none (a
 * network error, 404, 401 or 403). Any other status, or a body that is not an
 * object, is a failure.
 */
export async function fetchProductCapability(baseUrl: string, getJson: GetJson = sharedGetJson): Promise<ProductCapabilityRecord | null> {
  let answer;
  try {
    answer = await getJson(`${baseUrl.replace(/\/+$/, '')}${PRODUCT_CAPABILITY_PATH}`, { withAccessToken: true, acceptAnyStatus: true });
  } catch (error) {
    if (error instanceof HttpError && error.kind === 'network') return null;
    throw error;
  }
  if (ABSENT_STATUSES.has(answer.status)) return null;
  if (answer.status !== 200) throw new Error(`The product capability answered HTTP ${answer.status}`);
  if (!isRecord(answer.data)) throw new Error('The product capability answer is not an object');
  return answer.data as ProductCapabilityRecord;
}

export interface ServerInfo {
  profile: HomeserverProfile;
  /** Absent when the request failed. */
  capabilities?: Capabilities;
  mediaConfig?: MediaConfig;
}

async function mediaConfigOf(client: MatrixClient): Promise<MediaConfig> {
  const authenticated = await client.isVersionSupported('v1.11').catch(() => false);
  return client.getMediaConfig(authenticated);
}

/**
 * Loads capabilities, media configuration and the product capability side by
 * side; each that fails is left out, and the profile stays generic without a
 * product record.
 */
export async function loadServerInfo(
  client: MatrixClient,
  baseUrl: string,
  versions: ServerVersions,
  getJson: GetJson = sharedGetJson,
): Promise<ServerInfo> {
  const [capabilities, mediaConfig, product] = await Promise.allSettled([
    client.getCapabilities(),
    mediaConfigOf(client),
    fetchProductCapability(baseUrl, getJson),
  ]);
  for (const [name, result] of [['capabilities', capabilities], ['media configuration', mediaConfig], ['product capability', product]] as const) {
    if (result.status === 'rejected') log.warn(`Could not load the ${name}:`, result.reason);
  }
  return {
    profile: computeHomeserverProfile({
      unstableFeatures: versions.unstableFeatures,
      productCapability: product.status === 'fulfilled' ? product.value : null,
    }),
    ...(capabilities.status === 'fulfilled' ? { capabilities: capabilities.value } : {}),
    ...(mediaConfig.status === 'fulfilled' ? { mediaConfig: mediaConfig.value } : {}),
  };
}
