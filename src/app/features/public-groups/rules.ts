// Rules of the public directory: which servers it offers, the query it
// sends, and which answers it shows. Directory entries come from other
// servers: every field is checked before use.
import { isRecord } from '../../shared/utils/values';

export const CUSTOM_SERVERS_KEY = 'veyra_web_public_room_servers';
export const DIRECTORY_PAGE_SIZE = 30;
export const DIRECTORY_SEARCH_DELAY_MS = 300;
/** A large public Matrix server offered besides the product's own. */
export const PUBLIC_MATRIX_SERVER = 'matrix.org';
export const PREVIEW_MESSAGES = 50;

/** A server name as a directory query may name it: a host name or address, with an optional port. */
const SERVER_NAME = /^(?:\[[0-9a-f:.]+\]|[a-z0-9](?:[a-z0-9-]{0,62}[a-z0-9])?(?:\.[a-z0-9](?:[a-z0-9-]{0,62}[a-z0-9])?)*)(?::\d{1,5})?$/;

export function normalizeServerName(input: string): string {
  return input.trim().toLowerCase();
}

export function isServerName(name: string): boolean {
  return name.length <= 255 && SERVER_NAME.test(name);
}

/** The stored custom servers: a JSON list of lower-case names; anything else is dropped. */
export function parseCustomServers(raw: string | null): string[] {
  if (!raw) return [];
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  const out: string[] = [];
  for (const item of parsed) {
    if (typeof item !== 'string') continue;
    const name = normalizeServerName(item);
    if (isServerName(name) && !out.includes(name)) out.push(name);
  }
  return out;
}

export interface DirectoryServer {
  name: string;
  home: boolean;
  custom: boolean;
}

/** The own server first, then the defaults, then the custom ones; each name once. */
export function directoryServers(own: string, defaults: readonly string[], custom: readonly string[]): DirectoryServer[] {
  const seen = new Set<string>();
  const out: DirectoryServer[] = [];
  const add = (name: string, custom: boolean) => {
    const key = normalizeServerName(name);
    if (key === '' || seen.has(key)) return;
    seen.add(key);
    out.push({ name: key, home: key === normalizeServerName(own), custom });
  };
  add(own, false);
  defaults.forEach((name) => add(name, false));
  custom.forEach((name) => add(name, true));
  return out;
}

export type AddServerCheck = { kind: 'drop' } | { kind: 'try'; name: string };

/** What "Add server" does with a typed name: an empty or already listed one is dropped; others are tried. */
export function checkServerToAdd(input: string, listed: readonly DirectoryServer[]): AddServerCheck {
  const name = normalizeServerName(input);
  if (name === '' || listed.some((s) => s.name === name) || !isServerName(name)) return { kind: 'drop' };
  return { kind: 'try', name };
}

export interface DirectoryQuery {
  limit: number;
  server?: string;
  since?: string;
  filter?: { generic_search_term: string };
}

export function directoryQuery(text: string, server: string, own: string, since?: string): DirectoryQuery {
  const term = text.trim();
  const query: DirectoryQuery = { limit: DIRECTORY_PAGE_SIZE };
  if (normalizeServerName(server) !== normalizeServerName(own)) query.server = server;
  if (term !== '') query.filter = { generic_search_term: term };
  if (since) query.since = since;
  return query;
}

export interface DirectoryEntry {
  roomId: string;
  name?: string;
  topic?: string;
  canonicalAlias?: string;
  avatarUrl?: string;
  members: number;
  worldReadable: boolean;
}

const str = (value: unknown) => (typeof value === 'string' && value !== '' ? value : undefined);
const NSFW = /nsfw/i;

/** One chunk entry, or null for a space, an entry without a room id, or one marked NSFW by name or topic. */
export function parseDirectoryEntry(raw: unknown): DirectoryEntry | null {
  if (!isRecord(raw)) return null;
  const roomId = str(raw.room_id);
  if (!roomId || !roomId.startsWith('!')) return null;
  if (raw.room_type !== undefined && raw.room_type !== null) return null;
  const name = str(raw.name);
  const topic = str(raw.topic);
  if ((name && NSFW.test(name)) || (topic && NSFW.test(topic))) return null;
  const members = typeof raw.num_joined_members === 'number' && Number.isFinite(raw.num_joined_members) ? Math.max(0, Math.floor(raw.num_joined_members)) : 0;
  const avatar = str(raw.avatar_url);
  return {
    roomId,
    name,
    topic,
    canonicalAlias: str(raw.canonical_alias),
    avatarUrl: avatar?.startsWith('mxc://') ? avatar : undefined,
    members,
    worldReadable: raw.world_readable === true,
  };
}

export interface DirectoryPage {
  entries: DirectoryEntry[];
  nextBatch?: string;
}

/** An answer of the directory: the entries worth showing and the token of the next page. */
export function parseDirectoryAnswer(raw: unknown): DirectoryPage {
  const body = isRecord(raw) ? raw : {};
  const chunk = Array.isArray(body.chunk) ? body.chunk : [];
  const entries: DirectoryEntry[] = [];
  const seen = new Set<string>();
  for (const item of chunk) {
    const entry = parseDirectoryEntry(item);
    if (entry && !seen.has(entry.roomId)) {
      seen.add(entry.roomId);
      entries.push(entry);
    }
  }
  return { entries, nextBatch: str(body.next_batch) };
}

/** A page with a token goes after what is listed; a first page replaces it. */
export function mergeDirectoryPage(current: readonly DirectoryEntry[], page: DirectoryPage, wasNextPage: boolean): DirectoryEntry[] {
  if (!wasNextPage) return page.entries;
  const known = new Set(current.map((e) => e.roomId));
  return [...current, ...page.entries.filter((e) => !known.has(e.roomId))];
}

export function directoryEntryName(entry: Pick<DirectoryEntry, 'name' | 'canonicalAlias'>, fallback: string): string {
  return entry.name ?? entry.canonicalAlias ?? fallback;
}

export type PeekFailure = 'refused' | 'failed';

/** A peek refused by the room (guests or previews not allowed), or any other failure. */
export function peekFailureKind(error: unknown): PeekFailure {
  const e = isRecord(error) ? error : {};
  const data = isRecord(e.data) ? e.data : {};
  const code = e.errcode ?? data.errcode;
  return code === 'M_GUEST_ACCESS_FORBIDDEN' || code === 'M_FORBIDDEN' ? 'refused' : 'failed';
}
