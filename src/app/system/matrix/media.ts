// Media of the homeserver's authenticated endpoints, and nothing else: an
// "mxc://" URI becomes an address on the session's own homeserver below
// /_matrix/client/v1/media, never a direct link and never a remote server
// (either would show the reader's address to whoever chose the link).
//
// An <img> cannot send the access token, so the bytes are fetched with it and
// drawn from a blob URL. Blob URLs are shared by address while something
// draws them; a few that nothing draws any more are kept for a quick way
// back, the rest are revoked at once, so the number of live blob URLs follows
// the number of pictures on screen.
import { useEffect, useState } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { stripTrailingSlashes } from '../../shared/utils/values';
import { createHomeserverFetch, isHomeserverUrl, type FetchFn } from '../client/gate';
import { useServerInfo } from '../client/serverInfo';

export interface MediaRequest {
  /** Thumbnail size in CSS pixels (scaled by the device pixel ratio); none for the full file. */
  width?: number;
  height?: number;
  method?: 'crop' | 'scale';
}

export interface MxcParts {
  serverName: string;
  mediaId: string;
}

// A Matrix server name: IPv4, bracketed IPv6 or a DNS name, with an optional port.
const SERVER_NAME = /^(?:\d{1,3}(?:\.\d{1,3}){3}|\[[0-9A-Fa-f:.]{2,45}\]|[A-Za-z0-9.-]{1,255})(?::\d{1,5})?$/;
const MEDIA_ID = /^[A-Za-z0-9_-]+$/;

/** The parts of a valid "mxc://server/mediaId" URI, or null for anything else. */
export function parseMxc(value: unknown): MxcParts | null {
  if (typeof value !== 'string' || !value.startsWith('mxc://')) return null;
  const parts = value.slice('mxc://'.length).split('/');
  if (parts.length !== 2) return null;
  const [serverName, mediaId] = parts;
  if (!SERVER_NAME.test(serverName) || !MEDIA_ID.test(mediaId)) return null;
  return { serverName, mediaId };
}

const MEDIA_PATH = '/_matrix/client/v1/media/';

function devicePixelRatio(): number {
  return typeof window !== 'undefined' && window.devicePixelRatio > 0 ? window.devicePixelRatio : 1;
}

/**
 * The authenticated download (no size) or thumbnail address of an "mxc://"
 * URI on the client's homeserver, or undefined for anything else. Sizes are
 * CSS pixels, scaled by the display's pixel ratio and cut to whole numbers.
 */
export function mxcUrlToHttp(client: Pick<MatrixClient, 'baseUrl'>, mxc: string | null | undefined, request: MediaRequest = {}): string | undefined {
  const parts = parseMxc(mxc);
  if (!parts) return undefined;
  const ratio = devicePixelRatio();
  const px = (n: number | undefined) => (n === undefined || !Number.isFinite(n) ? undefined : Math.max(1, Math.floor(n * ratio)));
  const width = px(request.width);
  const height = px(request.height);
  const thumbnail = width !== undefined || height !== undefined || request.method !== undefined;
  const url = new URL(`${stripTrailingSlashes(client.baseUrl)}${MEDIA_PATH}${thumbnail ? 'thumbnail' : 'download'}/${parts.serverName}/${parts.mediaId}`);
  if (width !== undefined) url.searchParams.set('width', String(width));
  if (height !== undefined) url.searchParams.set('height', String(height));
  if (thumbnail) url.searchParams.set('method', request.method ?? 'crop');
  url.searchParams.set('allow_redirect', 'true');
  return url.href;
}

/** The name the avatar and body code has always used for `mxcUrlToHttp`. */
export const authenticatedMediaUrl = mxcUrlToHttp;

/** One piece of media and its addresses. */
export interface Media {
  mxc: string;
  /** The authenticated download address. */
  srcHttp: string;
  getThumbnailOfSourceHttp(width: number, height: number, method?: 'crop' | 'scale'): string | undefined;
  getSquareThumbnailHttp(size: number): string | undefined;
}

/** The media of an MXC URI, or undefined when it is empty or not a valid MXC URI. */
export function mediaFromMxc(client: Pick<MatrixClient, 'baseUrl'>, mxc: string | null | undefined): Media | undefined {
  const srcHttp = mxcUrlToHttp(client, mxc);
  if (!srcHttp || !mxc) return undefined;
  return {
    mxc,
    srcHttp,
    getThumbnailOfSourceHttp: (width, height, method = 'crop') => mxcUrlToHttp(client, mxc, { width, height, method }),
    getSquareThumbnailHttp: (size) => mxcUrlToHttp(client, mxc, { width: size, height: size, method: 'crop' }),
  };
}

/**
 * Types a blob of media may keep. Anything else (HTML, SVG, script, PDF …)
 * becomes "application/octet-stream", so no sender can make the client open
 * a document of its choosing under the client's own origin.
 */
export const SAFE_MEDIA_TYPES: ReadonlySet<string> = new Set([
  'image/jpeg', 'image/png', 'image/gif', 'image/webp', 'image/avif', 'image/bmp', 'image/apng',
  'video/mp4', 'video/webm', 'video/ogg', 'video/quicktime',
  'audio/mpeg', 'audio/mp4', 'audio/ogg', 'audio/webm', 'audio/wav', 'audio/x-wav', 'audio/wave', 'audio/aac', 'audio/flac', 'audio/x-m4a', 'audio/opus',
]);

export const OPAQUE_MEDIA_TYPE = 'application/octet-stream';

/** The type a media blob is made with: the allow-listed base type (no parameters), else opaque bytes. */
export function safeMediaType(type: unknown): string {
  if (typeof type !== 'string') return OPAQUE_MEDIA_TYPE;
  const base = type.split(';')[0].trim().toLowerCase();
  return SAFE_MEDIA_TYPES.has(base) ? base : OPAQUE_MEDIA_TYPE;
}

/** A download fails after this long without a single byte, however long the whole takes. */
export const MEDIA_INACTIVITY_TIMEOUT_MS = 30_000;

export class MediaDownloadError extends Error {
  readonly httpStatus?: number;
  constructor(message: string, httpStatus?: number) {
    super(message);
    this.name = 'MediaDownloadError';
    this.httpStatus = httpStatus;
  }
}

export interface DownloadOptions {
  signal?: AbortSignal;
  /** Default `MEDIA_INACTIVITY_TIMEOUT_MS`. */
  inactivityMs?: number;
  onProgress?: (loaded: number, total: number | undefined) => void;
  /** For tests; defaults to the homeserver fetch of the rate-limit gate. */
  fetchFn?: FetchFn;
}

export interface DownloadedMedia {
  bytes: Uint8Array<ArrayBuffer>;
  /** The Content-Type the server answered with (unchecked). */
  type: string;
}

const gatedFetches = new Map<string, FetchFn>();

function homeserverFetch(baseUrl: string): FetchFn {
  let fn = gatedFetches.get(baseUrl);
  if (!fn) gatedFetches.set(baseUrl, (fn = createHomeserverFetch(baseUrl)));
  return fn;
}

/**
 * Downloads an authenticated media address of the client's homeserver with
 * the access token. It fails when no byte arrives for `inactivityMs` (waiting
 * for the answer included), never because the whole takes long.
 */
export async function downloadMedia(
  client: Pick<MatrixClient, 'baseUrl' | 'getAccessToken'>,
  httpUrl: string,
  options: DownloadOptions = {},
): Promise<DownloadedMedia> {
  const base = stripTrailingSlashes(client.baseUrl);
  if (!isHomeserverUrl(httpUrl, base) || !httpUrl.startsWith(`${base}${MEDIA_PATH}`)) {
    throw new MediaDownloadError('Media address is not on the homeserver');
  }
  const inactivityMs = options.inactivityMs ?? MEDIA_INACTIVITY_TIMEOUT_MS;
  const controller = new AbortController();
  let stalled = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let reader: ReadableStreamDefaultReader<Uint8Array> | undefined;
  const touch = () => {
    clearTimeout(timer);
    timer = setTimeout(() => {
      stalled = true;
      controller.abort();
      // A body that does not follow the signal is cut off here.
      void reader?.cancel().catch(() => undefined);
    }, inactivityMs);
  };
  const onOuterAbort = () => {
    controller.abort();
    void reader?.cancel().catch(() => undefined);
  };
  const outer = options.signal;
  if (outer?.aborted) throw new MediaDownloadError('Download aborted');
  outer?.addEventListener('abort', onOuterAbort, { once: true });

  const token = client.getAccessToken();
  const fetchFn = options.fetchFn ?? homeserverFetch(base);
  try {
    touch();
    const response = await fetchFn(httpUrl, {
      headers: token ? { Authorization: `Bearer ${token}` } : {},
      signal: controller.signal,
    });
    if (!response.ok) {
      await response.body?.cancel().catch(() => undefined);
      throw new MediaDownloadError(`Media request failed with ${response.status}`, response.status);
    }
    const type = response.headers.get('Content-Type') ?? '';
    const length = Number(response.headers.get('Content-Length'));
    const total = Number.isFinite(length) && length > 0 ? length : undefined;
    if (!response.body) {
      const bytes = new Uint8Array(await response.arrayBuffer());
      options.onProgress?.(bytes.byteLength, total);
      return { bytes, type };
    }
    reader = response.body.getReader();
    const chunks: Uint8Array[] = [];
    let loaded = 0;
    for (;;) {
      touch();
      const { done, value } = await reader.read();
      if (stalled || outer?.aborted) throw new Error('cut off');
      if (done) break;
      chunks.push(value);
      loaded += value.byteLength;
      options.onProgress?.(loaded, total);
    }
    const bytes = new Uint8Array(loaded);
    let offset = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, offset);
      offset += chunk.byteLength;
    }
    return { bytes, type };
  } catch (err) {
    if (err instanceof MediaDownloadError) throw err;
    if (stalled) throw new MediaDownloadError(`No data for ${inactivityMs} ms`);
    if (outer?.aborted) throw new MediaDownloadError('Download aborted');
    throw new MediaDownloadError(err instanceof Error && err.message ? err.message : 'Media request failed');
  } finally {
    clearTimeout(timer);
    outer?.removeEventListener('abort', onOuterAbort);
  }
}

// --- Shared blob URLs of authenticated media ---------------------------------

interface Entry {
  promise: Promise<string>;
  url?: string;
  bytes: number;
  users: number;
}

/** Blob URLs nothing draws that are kept for a quick way back. */
export const IDLE_MEDIA_LIMIT = 32;
export const IDLE_MEDIA_BYTES = 32 * 1024 * 1024;

const cache = new Map<string, Entry>();
/** Entries with no user, oldest first. */
const idle = new Set<string>();
let idleBytes = 0;

function forget(key: string, entry: Entry): void {
  if (cache.get(key) === entry) cache.delete(key);
  if (idle.delete(key)) idleBytes -= entry.bytes;
  if (entry.url) URL.revokeObjectURL(entry.url);
  entry.url = undefined;
}

function trimIdle(): void {
  for (const key of idle) {
    if (idle.size <= IDLE_MEDIA_LIMIT && idleBytes <= IDLE_MEDIA_BYTES) return;
    const entry = cache.get(key);
    if (entry) forget(key, entry);
    else idle.delete(key);
  }
}

function acquire(client: MatrixClient, httpUrl: string): Entry {
  let entry = cache.get(httpUrl);
  if (!entry) {
    const created: Entry = { users: 0, bytes: 0, promise: Promise.resolve('') };
    created.promise = downloadMedia(client, httpUrl).then(({ bytes, type }) => {
      if (cache.get(httpUrl) !== created) throw new Error('media dropped');
      created.bytes = bytes.byteLength;
      created.url = URL.createObjectURL(new Blob([bytes], { type: safeMediaType(type) }));
      if (idle.has(httpUrl)) {
        idleBytes += created.bytes;
        trimIdle();
      }
      return created.url ?? '';
    });
    // A failed fetch is forgotten so that a later draw may try again.
    created.promise.catch(() => forget(httpUrl, created));
    entry = created;
    cache.set(httpUrl, entry);
  } else if (idle.delete(httpUrl)) {
    idleBytes -= entry.bytes;
  }
  entry.users += 1;
  return entry;
}

function releaseEntry(httpUrl: string, entry: Entry): void {
  entry.users -= 1;
  if (entry.users > 0 || cache.get(httpUrl) !== entry) return;
  idle.add(httpUrl);
  idleBytes += entry.bytes;
  trimIdle();
}

export interface AuthenticatedMediaState {
  /** The blob URL, once loaded. */
  src?: string;
  /** The last load of this address failed. */
  failed: boolean;
}

/** A blob URL for an authenticated media address, with whether loading it failed. */
export function useAuthenticatedMediaState(client: MatrixClient, httpUrl: string | undefined): AuthenticatedMediaState {
  const [state, setState] = useState<{ key: string; url?: string; failed: boolean } | null>(() => {
    const ready = httpUrl ? cache.get(httpUrl)?.url : undefined;
    return httpUrl && ready ? { key: httpUrl, url: ready, failed: false } : null;
  });
  useEffect(() => {
    if (!httpUrl) return;
    const entry = acquire(client, httpUrl);
    let live = true;
    entry.promise.then(
      (url) => live && url !== '' && setState({ key: httpUrl, url, failed: false }),
      () => live && setState({ key: httpUrl, failed: true }),
    );
    return () => {
      live = false;
      releaseEntry(httpUrl, entry);
    };
  }, [client, httpUrl]);
  return state && state.key === httpUrl ? { src: state.url, failed: state.failed } : { failed: false };
}

/**
 * A blob URL for an authenticated media address, or undefined while it loads
 * or when it failed (the caller then draws its fallback).
 */
export function useAuthenticatedMedia(client: MatrixClient, httpUrl: string | undefined): string | undefined {
  return useAuthenticatedMediaState(client, httpUrl).src;
}

/** Drops every cached blob (for tests and logout). */
export function clearAuthenticatedMediaCache(): void {
  for (const [key, entry] of [...cache]) forget(key, entry);
  idle.clear();
  idleBytes = 0;
}

/** Live blob URLs of the shared cache (for benchmarks). */
export function authenticatedMediaStats(): { live: number; idle: number; idleBytes: number } {
  let live = 0;
  for (const entry of cache.values()) if (entry.url) live += 1;
  return { live, idle: idle.size, idleBytes };
}

// --- Local data ---------------------------------------------------------------

/** A blob URL for local data, made when the data is set and revoked when it changes or the view goes away. */
export function useObjectURL(data: Blob | null | undefined): string | undefined {
  const [url, setUrl] = useState<string | undefined>();
  useEffect(() => {
    if (!data) {
      setUrl(undefined);
      return;
    }
    const made = URL.createObjectURL(data);
    setUrl(made);
    return () => URL.revokeObjectURL(made);
  }, [data]);
  return url;
}

// --- Server support -----------------------------------------------------------

/** Whether /versions lists "v1.11" or the stable flag of authenticated media. */
export function supportsAuthenticatedMedia(versions: { versions: readonly string[]; unstableFeatures: Readonly<Record<string, boolean>> }): boolean {
  return versions.versions.includes('v1.11') || versions.unstableFeatures['org.matrix.msc3916.stable'] === true;
}

/** The homeserver's support of authenticated media, as far as its /versions answer is known. */
export function useMediaAuthentication(): boolean {
  return useServerInfo((s) => supportsAuthenticatedMedia(s.versions));
}
