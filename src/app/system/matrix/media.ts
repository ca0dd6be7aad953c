// Media of the homeserver's authenticated endpoints. An <img> cannot send the
// access token, so the bytes are fetched with it and drawn from a blob URL.
// Blob URLs are shared by address and kept in a small cache; an address
// evicted from the cache is revoked once nothing draws it any more.
import { useEffect, useState } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';

export interface MediaRequest {
  /** Thumbnail size in CSS pixels (scaled by the device pixel ratio); none for the full file. */
  width?: number;
  height?: number;
  method?: 'crop' | 'scale';
}

/** The authenticated download or thumbnail address of an "mxc://" URI, or undefined for anything else. */
export function authenticatedMediaUrl(client: MatrixClient, mxc: string | null | undefined, request: MediaRequest = {}): string | undefined {
  if (!mxc || !mxc.startsWith('mxc://')) return undefined;
  const ratio = typeof window !== 'undefined' && window.devicePixelRatio > 0 ? window.devicePixelRatio : 1;
  const px = (n: number | undefined) => (n === undefined ? undefined : Math.max(1, Math.floor(n * ratio)));
  return client.mxcUrlToHttp(mxc, px(request.width), px(request.height), request.method, false, true, true) ?? undefined;
}

interface Entry {
  promise: Promise<string>;
  url?: string;
  users: number;
  evicted: boolean;
}

const CACHE_LIMIT = 300;
const cache = new Map<string, Entry>();

function release(entry: Entry): void {
  if (entry.evicted && entry.users === 0 && entry.url) URL.revokeObjectURL(entry.url);
}

function evictOldest(): void {
  while (cache.size > CACHE_LIMIT) {
    const [key, entry] = cache.entries().next().value as [string, Entry];
    cache.delete(key);
    entry.evicted = true;
    release(entry);
  }
}

/** Fetches `httpUrl` with the client's access token into a blob URL (shared per address). */
function acquire(client: MatrixClient, httpUrl: string): Entry {
  let entry = cache.get(httpUrl);
  if (entry) {
    cache.delete(httpUrl);
    cache.set(httpUrl, entry);
  } else {
    const token = client.getAccessToken();
    const created: Entry = { users: 0, evicted: false, promise: Promise.resolve('') };
    created.promise = fetch(httpUrl, { headers: token ? { Authorization: `Bearer ${token}` } : {} }).then(async (res) => {
      if (!res.ok) throw new Error(`media request failed with ${res.status}`);
      created.url = URL.createObjectURL(await res.blob());
      release(created);
      return created.url;
    });
    // A failed fetch is forgotten so that a later draw may try again.
    created.promise.catch(() => {
      if (cache.get(httpUrl) === created) cache.delete(httpUrl);
    });
    entry = created;
    cache.set(httpUrl, entry);
    evictOldest();
  }
  entry.users += 1;
  return entry;
}

/**
 * A blob URL for an authenticated media address, or undefined while it loads
 * or when it failed (the caller then draws its fallback).
 */
export function useAuthenticatedMedia(client: MatrixClient, httpUrl: string | undefined): string | undefined {
  const [state, setState] = useState<{ key: string; url: string } | null>(() => {
    const ready = httpUrl ? cache.get(httpUrl)?.url : undefined;
    return httpUrl && ready ? { key: httpUrl, url: ready } : null;
  });
  useEffect(() => {
    if (!httpUrl) return;
    const entry = acquire(client, httpUrl);
    let live = true;
    entry.promise.then(
      (url) => live && setState({ key: httpUrl, url }),
      () => undefined,
    );
    return () => {
      live = false;
      entry.users -= 1;
      release(entry);
    };
  }, [client, httpUrl]);
  return state && state.key === httpUrl ? state.url : undefined;
}

/** Drops every cached blob (for tests and logout). */
export function clearAuthenticatedMediaCache(): void {
  for (const entry of cache.values()) {
    entry.evicted = true;
    release(entry);
  }
  cache.clear();
}
