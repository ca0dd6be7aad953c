// Pure rules over the `m.direct` account data: a map from the other user's id
// to the rooms that are direct chats with them. Other clients (and older
// versions) write all sorts of things into it; reads validate, writes keep
// whatever they do not understand so that no other client loses its data.
import { isRecord } from '../../../shared/utils/values';

export const M_DIRECT = 'm.direct';

/** Validated `m.direct`: user id → room ids. */
export type DirectContent = Record<string, string[]>;

export interface ValidatedDirectContent {
  content: DirectContent;
  /** False when anything had to be dropped. */
  valid: boolean;
}

export function looksLikeUserId(value: unknown): value is string {
  return typeof value === 'string' && value.length > 3 && value.startsWith('@') && value.includes(':');
}

/**
 * A room id: "!" and more. Room versions from 12 on name rooms by the hash of
 * their creation event, without the ":server" part older ids carry.
 */
export function looksLikeRoomId(value: unknown): value is string {
  return typeof value === 'string' && value.length > 3 && value.startsWith('!') && !/\s/.test(value);
}

export function filterValidMDirect(raw: unknown): ValidatedDirectContent {
  if (!isRecord(raw)) return { content: {}, valid: false };
  const content: DirectContent = {};
  let valid = true;
  for (const [userId, rooms] of Object.entries(raw)) {
    if (!looksLikeUserId(userId) || !Array.isArray(rooms)) {
      valid = false;
      continue;
    }
    const kept = rooms.filter(looksLikeRoomId);
    if (kept.length !== rooms.length) valid = false;
    if (kept.length > 0) content[userId] = kept;
  }
  return { content, valid };
}

/** Room id → user id; a room listed under several users belongs to the last one. */
export function invertDirectContent(content: DirectContent): Map<string, string> {
  const roomToUser = new Map<string, string>();
  for (const [userId, rooms] of Object.entries(content)) {
    for (const roomId of rooms) roomToUser.set(roomId, userId);
  }
  return roomToUser;
}

function rawObject(raw: unknown): Record<string, unknown> {
  return isRecord(raw) ? raw : {};
}

/**
 * `raw` without `roomId` in any list. Entries this client does not understand
 * (odd keys, non-array values, non-room items) are kept as they are; users left
 * with an empty list stay with an empty list.
 */
export function withoutDirectRoom(raw: unknown, roomId: string): { content: Record<string, unknown>; changed: boolean } {
  const content: Record<string, unknown> = {};
  let changed = false;
  for (const [key, value] of Object.entries(rawObject(raw))) {
    if (Array.isArray(value) && value.includes(roomId)) {
      content[key] = value.filter((item) => item !== roomId);
      changed = true;
    } else {
      content[key] = value;
    }
  }
  return { content, changed };
}

/** `raw` with `roomId` as a direct chat with `userId` only (or with nobody when `userId` is absent). */
export function withDirectRoom(raw: unknown, roomId: string, userId?: string | null): Record<string, unknown> {
  const { content } = withoutDirectRoom(raw, roomId);
  if (userId) {
    const current = content[userId];
    content[userId] = Array.isArray(current) ? [...current, roomId] : [roomId];
  }
  return content;
}

/**
 * Moves rooms listed under the user's own id to their real partner. Returns the
 * moved rooms; `partnerOf` answers undefined for rooms the client does not know.
 */
export function planSelfChatRepair(
  content: DirectContent,
  ownUserId: string,
  partnerOf: (roomId: string) => string | undefined,
): { roomId: string; partner: string }[] {
  const moves: { roomId: string; partner: string }[] = [];
  for (const roomId of content[ownUserId] ?? []) {
    const partner = partnerOf(roomId);
    if (partner && partner !== ownUserId) moves.push({ roomId, partner });
  }
  return moves;
}

/** Applies moved rooms to validated content (no duplicates in the target lists). */
export function applyDirectMoves(content: DirectContent, ownUserId: string, moves: { roomId: string; partner: string }[]): DirectContent {
  if (moves.length === 0) return content;
  const next: DirectContent = {};
  for (const [userId, rooms] of Object.entries(content)) next[userId] = [...rooms];
  const movedIds = new Set(moves.map((m) => m.roomId));
  next[ownUserId] = (next[ownUserId] ?? []).filter((roomId) => !movedIds.has(roomId));
  if (next[ownUserId].length === 0) delete next[ownUserId];
  for (const { roomId, partner } of moves) {
    const list = (next[partner] ??= []);
    if (!list.includes(roomId)) list.push(roomId);
  }
  return next;
}

/** The same moves applied to raw content, keeping what this client does not understand. */
export function applyDirectMovesToRaw(raw: unknown, ownUserId: string, moves: { roomId: string; partner: string }[]): Record<string, unknown> {
  const content: Record<string, unknown> = { ...rawObject(raw) };
  const movedIds = new Set(moves.map((m) => m.roomId));
  const own = content[ownUserId];
  if (Array.isArray(own)) content[ownUserId] = own.filter((item) => !movedIds.has(item as string));
  for (const { roomId, partner } of moves) {
    const current = content[partner];
    const list = Array.isArray(current) ? [...current] : [];
    if (!list.includes(roomId)) list.push(roomId);
    content[partner] = list;
  }
  return content;
}

/** True when any list of the raw content holds `roomId` (the composer's plain direct-chat test). */
export function rawDirectContentListsRoom(raw: unknown, roomId: string): boolean {
  return Object.values(rawObject(raw)).some((value) => Array.isArray(value) && value.includes(roomId));
}
