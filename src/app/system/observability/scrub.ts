// Removes secrets and plain Matrix identifiers from anything bound for the
// error-reporting service.
import { hashId } from './hashId';

export const REDACTED = '[REDACTED]';

export const REDACTED_KEYS: ReadonlySet<string> = new Set([
  'access_token', 'refresh_token', 'token', 'authorization', 'cookie', 'set-cookie', 'x-access-token',
  'password', 'recovery_key', 'recovery_passphrase', 'secret', 'secret_storage_key', 'secret_storage_passphrase',
  'device_key', 'device_keys', 'session_key', 'session_keys', 'room_key', 'room_keys',
  'cross_signing_key', 'cross_signing_keys', 'olm', 'megolm', 'body', 'formatted_body', 'content_body',
]);

export const HASHED_KEYS: ReadonlySet<string> = new Set(['user_id', 'userid', 'room_id', 'roomid', 'sender']);

export const REDACTED_QUERY_PARAMS: ReadonlySet<string> = new Set(['access_token', 'token', 'refresh_token', 'password']);

export const SCRUB_MAX_DEPTH = 8;
export const SCRUB_MAX_VALUES = 500;

export function looksLikeMatrixId(value: string): boolean {
  return value.length >= 2 && '@!#$'.includes(value[0]);
}

function decodeName(raw: string): string {
  try {
    return decodeURIComponent(raw.replace(/\+/g, ' '));
  } catch {
    return raw;
  }
}

/** Replaces the values of denied query parameters, leaving the rest of the URL byte for byte. */
export function scrubUrl(url: string): string {
  try {
    new URL(url, 'https://base.invalid');
  } catch {
    return url;
  }
  const hashAt = url.indexOf('#');
  const beforeHash = hashAt === -1 ? url : url.slice(0, hashAt);
  const fragment = hashAt === -1 ? '' : url.slice(hashAt);
  const queryAt = beforeHash.indexOf('?');
  if (queryAt === -1) return url;
  let replaced = false;
  const parts = beforeHash.slice(queryAt + 1).split('&').map((part) => {
    const eq = part.indexOf('=');
    const name = eq === -1 ? part : part.slice(0, eq);
    if (!REDACTED_QUERY_PARAMS.has(decodeName(name).toLowerCase())) return part;
    replaced = true;
    return `${name}=${REDACTED}`;
  });
  if (!replaced) return url;
  return `${beforeHash.slice(0, queryAt + 1)}${parts.join('&')}${fragment}`;
}

function scrubString(value: string): string {
  if (looksLikeMatrixId(value)) return hashId(value);
  if (value.startsWith('http://') || value.startsWith('https://') || value.startsWith('//')) return scrubUrl(value);
  if (/^bearer\s/i.test(value)) return REDACTED;
  return value;
}

interface Walk {
  visited: number;
  seen: WeakSet<object>;
}

function walk(value: unknown, depth: number, state: Walk): unknown {
  state.visited += 1;
  if (state.visited > SCRUB_MAX_VALUES || depth > SCRUB_MAX_DEPTH) return REDACTED;
  if (value === null || value === undefined) return value;
  if (typeof value === 'string') return scrubString(value);
  if (typeof value !== 'object') return value;
  if (state.seen.has(value)) return REDACTED;
  state.seen.add(value);
  if (Array.isArray(value)) return value.map((item) => walk(item, depth + 1, state));
  const out: Record<string, unknown> = {};
  for (const [key, member] of Object.entries(value)) {
    const lower = key.toLowerCase();
    if (REDACTED_KEYS.has(lower)) out[key] = REDACTED;
    else if (HASHED_KEYS.has(lower) && typeof member === 'string') out[key] = hashId(member);
    else out[key] = walk(member, depth + 1, state);
  }
  return out;
}

/** A scrubbed copy of `value`; the input is left unchanged. */
export function scrub<T>(value: T): T {
  return walk(value, 0, { visited: 0, seen: new WeakSet() }) as T;
}

/** Breadcrumb categories that may carry what the user typed or clicked. */
export const DROPPED_BREADCRUMB_CATEGORIES: ReadonlySet<string> = new Set(['console', 'ui.input', 'ui.click']);

export function scrubBreadcrumb<B extends { category?: string }>(breadcrumb: B): B | null {
  if (breadcrumb.category && DROPPED_BREADCRUMB_CATEGORIES.has(breadcrumb.category)) return null;
  return scrub(breadcrumb);
}

/**
 * The report as it may leave the device: scrubbed and without a user object.
 * The user's hashed ID (set by `setCorrelationUser`) stays as a tag so that
 * reports of one user can still be grouped.
 */
export function scrubReport<E extends { user?: unknown; tags?: Record<string, unknown> }>(event: E): E {
  const clean = scrub(event);
  const id = (clean.user as { id?: unknown } | undefined)?.id;
  delete clean.user;
  if (typeof id === 'string' && id.startsWith('hm:')) clean.tags = { ...clean.tags, correlation_id: id };
  return clean;
}
