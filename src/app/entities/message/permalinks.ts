// Permalinks to users, rooms and events, in the link redirector's form and
// the standard "matrix.to" form, and the mention pills drawn for them.
import { EventType, type MatrixClient } from 'matrix-js-sdk';
import { MATRIX_LINK_BASE } from '../../shared/config/endpoints';
import { getLocalpart } from '../../shared/utils/userId';
import { textRef, type DisplayText } from './text';

/** The standard permalink host. */
export const STANDARD_PERMALINK_HOST = 'matrix.to';

/** Hosts (with any base path) that permalinks may point at. */
export function defaultPermalinkHosts(): string[] {
  const redirector = MATRIX_LINK_BASE.replace(/^https?:\/\//i, '').replace(/\/+$/, '');
  return redirector !== '' && redirector !== STANDARD_PERMALINK_HOST ? [redirector, STANDARD_PERMALINK_HOST] : [STANDARD_PERMALINK_HOST];
}

const escapeRegExp = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

function decode(href: string): string {
  try {
    return decodeURIComponent(href);
  } catch {
    return href;
  }
}

/** The path after "host/" or "host/#/", or undefined when the link is no permalink. */
function permalinkPath(href: string, hosts: readonly string[]): string | undefined {
  const decoded = decode(href.trim());
  for (const host of hosts) {
    const m = new RegExp(`^https?://${escapeRegExp(host)}(?:/#/|/)(\\S*)$`, 'i').exec(decoded);
    if (m) return m[1];
  }
  return undefined;
}

/** Whether `href` points at one of the permalink hosts at all. */
export function testMatrixTo(href: string, hosts: readonly string[] = defaultPermalinkHosts()): boolean {
  const decoded = decode(href.trim());
  return hosts.some((host) => new RegExp(`^https?://${escapeRegExp(host)}(?:[/?#]\\S*)?$`, 'i').test(decoded));
}

function viaServers(query: string | undefined): string[] {
  if (!query) return [];
  return new URLSearchParams(query.slice(1)).getAll('via').filter((v) => v !== '');
}

const USER_PATH = /^(@[^:\s]+:[^?/\s]+)\/?$/;
const ROOM_PATH = /^([#!][^?/\s]+)\/?(\?\S*)?$/;
const EVENT_PATH = /^([#!][^?/\s]+)\/(\$[^?/\s]+)\/?(\?\S*)?$/;

export function parseMatrixToUser(href: string, hosts: readonly string[] = defaultPermalinkHosts()): string | undefined {
  const path = permalinkPath(href, hosts);
  return path === undefined ? undefined : USER_PATH.exec(path)?.[1];
}

export interface RoomPermalink {
  roomIdOrAlias: string;
  viaServers: string[];
}

export interface RoomEventPermalink extends RoomPermalink {
  eventId: string;
}

export function parseMatrixToRoom(href: string, hosts: readonly string[] = defaultPermalinkHosts()): RoomPermalink | undefined {
  const path = permalinkPath(href, hosts);
  const m = path === undefined ? null : ROOM_PATH.exec(path);
  return m ? { roomIdOrAlias: m[1], viaServers: viaServers(m[2]) } : undefined;
}

export function parseMatrixToRoomEvent(href: string, hosts: readonly string[] = defaultPermalinkHosts()): RoomEventPermalink | undefined {
  const path = permalinkPath(href, hosts);
  const m = path === undefined ? null : EVENT_PATH.exec(path);
  return m ? { roomIdOrAlias: m[1], eventId: m[2], viaServers: viaServers(m[3]) } : undefined;
}

export type Permalink =
  | { kind: 'user'; userId: string }
  | ({ kind: 'room' } & RoomPermalink)
  | ({ kind: 'event' } & RoomEventPermalink);

/** The permalink form of `href`, tried as user, room, then room event. */
export function parsePermalink(href: string, hosts: readonly string[] = defaultPermalinkHosts()): Permalink | undefined {
  const userId = parseMatrixToUser(href, hosts);
  if (userId) return { kind: 'user', userId };
  const room = parseMatrixToRoom(href, hosts);
  if (room) return { kind: 'room', ...room };
  const event = parseMatrixToRoomEvent(href, hosts);
  if (event) return { kind: 'event', ...event };
  return undefined;
}

/** What pills need to know about the client and the room they are drawn in. */
export interface PillLookup {
  readonly myUserId: string | null;
  readonly currentRoomId: string | null;
  /** The member's raw display name in the current room. */
  getMemberRawDisplayName(userId: string): string | undefined;
  /** A known room's id for an id or alias (aliases through canonical aliases of rooms without a tombstone). */
  resolveRoomId(roomIdOrAlias: string): string | undefined;
  getRoomName(roomId: string): string | undefined;
}

export function createPillLookup(client: MatrixClient, currentRoomId: string | null): PillLookup {
  return {
    myUserId: client.getUserId(),
    currentRoomId,
    getMemberRawDisplayName: (userId) =>
      (currentRoomId ? client.getRoom(currentRoomId)?.getMember(userId)?.rawDisplayName : undefined) || undefined,
    resolveRoomId: (idOrAlias) => {
      if (idOrAlias.startsWith('!')) return client.getRoom(idOrAlias) ? idOrAlias : undefined;
      const room = client
        .getRooms()
        .find((r) => r.getCanonicalAlias() === idOrAlias && !r.currentState.getStateEvents(EventType.RoomTombstone, ''));
      return room?.roomId;
    },
    getRoomName: (roomId) => client.getRoom(roomId)?.name || undefined,
  };
}

export interface MentionPill {
  permalink: Permalink;
  /** The link as written; pills open it in a new window. */
  href: string;
  text: DisplayText;
  /** Mentions the current user, or names the current room. */
  highlighted: boolean;
}

/**
 * The pill for a link, or undefined when the link is no permalink of the
 * three forms. `linkText` is the link's own text when the link holds only
 * text, else null.
 */
export function getMentionPill(
  href: string,
  linkText: string | null,
  lookup: PillLookup,
  hosts: readonly string[] = defaultPermalinkHosts(),
): MentionPill | undefined {
  const permalink = parsePermalink(href, hosts);
  if (!permalink) return undefined;
  const base = { permalink, href: href.trim() };
  if (permalink.kind === 'user') {
    const raw = lookup.getMemberRawDisplayName(permalink.userId);
    const name = raw && raw !== permalink.userId ? raw : getLocalpart(permalink.userId);
    return { ...base, text: `@${name}`, highlighted: permalink.userId === lookup.myUserId };
  }
  const roomId = lookup.resolveRoomId(permalink.roomIdOrAlias);
  const roomName = roomId ? lookup.getRoomName(roomId) : undefined;
  const room = roomName ? `#${roomName}` : permalink.roomIdOrAlias;
  const highlighted = lookup.currentRoomId !== null && (roomId ?? permalink.roomIdOrAlias) === lookup.currentRoomId;
  const own = linkText !== null && linkText !== '' ? linkText : undefined;
  const text: DisplayText = own ?? (permalink.kind === 'room' ? room : textRef('message.permalink_event', { room }));
  return { ...base, text, highlighted };
}
