// Downloads a bundle, proves it was signed by the store for this app, binds
// its React imports to the client's own and loads it as a module. A bundle
// that fails any check is never evaluated.
import { getBytes, getJson, HttpError } from '../../client/http';
import { createLogger } from '../../observability/logger';
import { VEYRASYS_CONFIG, getPublicKeyUrl, getSignatureUrl } from '../config';
import { parseSignatureRecord, parseSigningKeyReply } from '../parse';
import type { BundleSignature, StoreSigningKey } from '../types';
import { blobModuleUrl, ensureHostModules, rewriteBundleImports, type HostModuleKind } from './hostModules';
import { decodeBase64, verifyBundleSignature } from './verify';

const log = createLogger('VeyraSys Loader');

export const BUNDLE_FETCH_TIMEOUT_MS = 10_000;

export const LOADER_ERRORS = {
  timeout: 'Bundle fetch timeout - AppStore may be unavailable',
  unsigned: 'Bundle is not signed and unsigned bundles are not allowed',
  badSignature: 'Invalid bundle signature - bundle may have been tampered with',
  untrustedKey: 'Store signing key is not trusted by this client',
  securityPrefix: 'Security verification failed: ',
} as const;

/** What a bundle may export; only these are looked at. */
export interface VeyraSysBundleModule {
  default?: unknown;
  Browser?: unknown;
  App?: unknown;
  InlinePanelContent?: unknown;
  FullScreenContent?: unknown;
  FullChatPanel?: unknown;
  [name: string]: unknown;
}

export interface LoadedBundle {
  module: VeyraSysBundleModule;
  verified: boolean;
}

export interface LoaderDeps {
  fetchBundle(url: string, signal: AbortSignal): Promise<{ status: number; statusText: string; text: string }>;
  fetchSignature(appId: string): Promise<BundleSignature | null>;
  fetchSigningKey(): Promise<StoreSigningKey | null>;
  hostModules(): Record<HostModuleKind, string>;
  makeModuleUrl(source: string): string;
  revokeModuleUrl(url: string): void;
  importModule(url: string): Promise<VeyraSysBundleModule>;
  trustedKeys: readonly string[];
  now(): number;
}

// -- the store's signing key -------------------------------------------------------

interface KeyCache {
  key: string;
  keyId: string;
  fetchedAt: number;
}
let keyCache: KeyCache | null = null;

/** Forgets the cached key (tests). */
export function resetSigningKeyCache(): void {
  keyCache = null;
}

const isJson = (headers: Headers) => (headers.get('content-type') ?? '').toLowerCase().includes('application/json');

async function requestSigningKey(): Promise<StoreSigningKey | null> {
  try {
    const { status, headers, data } = await getJson(getPublicKeyUrl(), { acceptAnyStatus: true });
    if (status !== 200) {
      log.warn('Public key endpoint not available');
      return null;
    }
    if (!isJson(headers)) {
      log.warn('Public key endpoint returned non-JSON');
      return null;
    }
    const reply = parseSigningKeyReply(data);
    if (!reply) log.warn('Public key payload missing fields');
    return reply;
  } catch (error) {
    log.warn('Failed to fetch public key', error);
    return null;
  }
}

/**
 * The store's key, from the hour-long cache or fetched afresh. Only a key this
 * build trusts is cached: a failed fetch or a refused key is asked for again
 * at the next load.
 */
export async function cachedSigningKey(
  fetchKey: () => Promise<StoreSigningKey | null>,
  trustedKeys: readonly string[],
  now: number,
): Promise<{ key: StoreSigningKey; trusted: boolean } | null> {
  if (keyCache && now - keyCache.fetchedAt < VEYRASYS_CONFIG.SECURITY.PUBLIC_KEY_CACHE_TTL) {
    return { key: { publicKey: keyCache.key, keyId: keyCache.keyId }, trusted: true };
  }
  const fetched = await fetchKey();
  if (!fetched) return null;
  const trusted = isTrustedKey(fetched.publicKey, trustedKeys);
  if (trusted) keyCache = { key: fetched.publicKey, keyId: fetched.keyId, fetchedAt: now };
  return { key: fetched, trusted };
}

/** Whether two Base64 texts hold the same bytes (formatting aside). */
export function sameKey(a: string, b: string): boolean {
  try {
    const x = decodeBase64(a.trim());
    const y = decodeBase64(b.trim());
    return x.length === y.length && x.length > 0 && x.every((byte, i) => byte === y[i]);
  } catch {
    return false;
  }
}

export const isTrustedKey = (key: string, trusted: readonly string[]) => trusted.some((t) => sameKey(key, t));

// -- default dependencies ---------------------------------------------------------

const defaultDeps: LoaderDeps = {
  async fetchBundle(url, signal) {
    const { status, data } = await getBytes(url, { signal, acceptAnyStatus: true });
    return { status, statusText: statusTextOf(status), text: new TextDecoder().decode(data) };
  },
  async fetchSignature(appId) {
    try {
      const { status, headers, data } = await getJson(getSignatureUrl(appId), { acceptAnyStatus: true });
      if (status !== 200 || !isJson(headers)) return null;
      return parseSignatureRecord(data);
    } catch {
      return null;
    }
  },
  fetchSigningKey: requestSigningKey,
  hostModules: () => ensureHostModules(),
  makeModuleUrl: blobModuleUrl,
  revokeModuleUrl: (url) => URL.revokeObjectURL(url),
  importModule: (url) => import(/* @vite-ignore */ url) as Promise<VeyraSysBundleModule>,
  trustedKeys: VEYRASYS_CONFIG.SECURITY.TRUSTED_SIGNING_KEYS,
  now: () => Date.now(),
};

// Fetch answers carry no status text over HTTP/2 and often none at all.
const STATUS_TEXTS: Record<number, string> = {
  400: 'Bad Request', 401: 'Unauthorized', 403: 'Forbidden', 404: 'Not Found', 408: 'Request Timeout', 410: 'Gone',
  429: 'Too Many Requests', 500: 'Internal Server Error', 502: 'Bad Gateway', 503: 'Service Unavailable', 504: 'Gateway Timeout',
};
export const statusTextOf = (status: number) => STATUS_TEXTS[status] ?? '';

// -- loading ---------------------------------------------------------------------

const errorText = (error: unknown) => (error instanceof Error && error.message ? error.message : 'Unknown error');

export interface LoadOptions {
  /** The catalogue's version of the app, when known: the signature must name the same. */
  expectedVersion?: string;
}

async function download(bundleUrl: string, deps: LoaderDeps): Promise<string> {
  const controller = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    controller.abort();
  }, BUNDLE_FETCH_TIMEOUT_MS);
  let reply: { status: number; statusText: string; text: string };
  try {
    reply = await deps.fetchBundle(bundleUrl, controller.signal);
  } catch (error) {
    if (timedOut) throw new Error(LOADER_ERRORS.timeout);
    const message = error instanceof HttpError || error instanceof Error ? error.message : '';
    throw new Error(`Failed to fetch bundle: ${message || 'Network error'}`);
  } finally {
    clearTimeout(timer);
  }
  if (reply.status !== 200) throw new Error(`Failed to fetch bundle: ${reply.status} ${reply.statusText}`.trimEnd());
  return reply.text;
}

async function verify(appId: string, text: string, options: LoadOptions, deps: LoaderDeps): Promise<void> {
  log.info(`Verifying the signature of ${appId}`);
  const [record, storeKey] = await Promise.all([deps.fetchSignature(appId), cachedSigningKey(deps.fetchSigningKey, deps.trustedKeys, deps.now())]);
  if (!record || !record.bundleHash || !record.signature || !storeKey) throw new Error(LOADER_ERRORS.unsigned);
  const { key, trusted } = storeKey;
  if (!trusted) {
    log.warn(`The store's key ${key.keyId} is not one this client trusts`);
    throw new Error(LOADER_ERRORS.untrustedKey);
  }
  // A validly signed bundle of another app (or another release) is not this app.
  if (record.appId !== appId || (record.version !== undefined && options.expectedVersion !== undefined && record.version !== options.expectedVersion)) {
    log.warn(`Signature names ${record.appId ?? '?'} ${record.version ?? ''}, not ${appId} ${options.expectedVersion ?? ''}`);
    throw new Error(LOADER_ERRORS.badSignature);
  }
  if (!(await verifyBundleSignature(text, record, key.publicKey))) throw new Error(LOADER_ERRORS.badSignature);
  log.info(`Bundle of ${appId} verified (key ${record.keyId ?? '?'}, signed ${record.signedAt ?? '?'})`);
}

const KNOWN_EXPORTS = ['default', 'Browser', 'App', 'InlinePanelContent', 'FullScreenContent', 'FullChatPanel'] as const;

export async function loadVeyraSysBundle(appId: string, bundleUrl: string, options: LoadOptions = {}, overrides: Partial<LoaderDeps> = {}): Promise<LoadedBundle> {
  const deps = { ...defaultDeps, ...overrides };
  const hostUrls = deps.hostModules();
  const text = await download(bundleUrl, deps);

  let verified = false;
  if (VEYRASYS_CONFIG.SECURITY.REQUIRE_SIGNATURE) {
    try {
      await verify(appId, text, options, deps);
      verified = true;
    } catch (error) {
      const message = LOADER_ERRORS.securityPrefix + errorText(error);
      log.error(`${appId}: ${message}`);
      throw new Error(message);
    }
  }

  const url = deps.makeModuleUrl(rewriteBundleImports(text, hostUrls));
  try {
    const module = await deps.importModule(url);
    const names = Object.keys(module);
    const present = KNOWN_EXPORTS.filter((name) => module[name] !== undefined);
    log.info(`Loaded ${appId}: ${text.length} chars, verified ${verified}, exports ${present.join(', ') || 'none'} (all: ${names.join(', ')})`);
    if (module.default === undefined && module.App === undefined && module.Browser === undefined) {
      log.error(`${appId} exports no main component`);
    }
    return { module, verified };
  } finally {
    deps.revokeModuleUrl(url);
  }
}
