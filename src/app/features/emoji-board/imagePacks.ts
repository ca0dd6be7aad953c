// Image packs of custom emoji and stickers (MSC2545 under its unstable
// `im.ponies.*` names): the personal pack in account data, packs of other
// rooms made global by the user, and the packs of the current room and its
// parent spaces. Pack contents come from other users and are hostile: every
// field is checked, and a pack never throws.
import type { MatrixClient, MatrixEvent, Room } from 'matrix-js-sdk';
import { isRecord } from '../../shared/utils/values';
import { parseMxc } from '../../system/matrix';

export const USER_EMOTES_TYPE = 'im.ponies.user_emotes';
export const EMOTE_ROOMS_TYPE = 'im.ponies.emote_rooms';
export const ROOM_EMOTES_TYPE = 'im.ponies.room_emotes';

export type ImageUsage = 'emoticon' | 'sticker';
const ALL_USAGES: readonly ImageUsage[] = ['emoticon', 'sticker'];

/** Images and characters beyond these are not read from a pack. */
export const MAX_PACK_IMAGES = 2_000;
const MAX_TEXT = 500;

export interface PackImage {
  shortcode: string;
  url: string;
  body?: string;
  usage: readonly ImageUsage[];
  info?: Readonly<Record<string, unknown>>;
}

export interface PackMeta {
  displayName?: string;
  avatarUrl?: string;
  attribution?: string;
  usage: readonly ImageUsage[];
}

export interface ImagePack {
  id: string;
  /** The content has neither `pack` nor `images`. */
  deleted: boolean;
  /** Where a room pack lives. */
  address?: { roomId: string; stateKey: string };
  meta: PackMeta;
  images: readonly PackImage[];
}

/** Known usages of a value; none (or only unknown ones) means both. */
export function parseUsage(value: unknown): ImageUsage[] {
  if (!Array.isArray(value)) return [...ALL_USAGES];
  const known = ALL_USAGES.filter((u) => value.includes(u));
  return known.length > 0 ? known : [...ALL_USAGES];
}

function knownUsage(value: unknown): ImageUsage[] | undefined {
  if (!Array.isArray(value)) return undefined;
  const known = ALL_USAGES.filter((u) => value.includes(u));
  return known.length > 0 ? known : undefined;
}

function shortText(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value.slice(0, MAX_TEXT) : undefined;
}

/** Reads a pack content. Never throws. */
export function parseImagePack(content: unknown, id: string, address?: { roomId: string; stateKey: string }): ImagePack {
  const c = isRecord(content) ? content : {};
  const pack = isRecord(c.pack) ? c.pack : undefined;
  const meta: PackMeta = {
    displayName: shortText(pack?.display_name),
    avatarUrl: parseMxc(pack?.avatar_url) ? (pack?.avatar_url as string) : undefined,
    attribution: shortText(pack?.attribution),
    usage: parseUsage(pack?.usage),
  };
  const images: PackImage[] = [];
  if (isRecord(c.images)) {
    for (const [shortcode, raw] of Object.entries(c.images)) {
      if (images.length >= MAX_PACK_IMAGES) break;
      if (!isRecord(raw) || typeof raw.url !== 'string' || !parseMxc(raw.url) || shortcode === '') continue;
      images.push({
        shortcode: shortcode.slice(0, MAX_TEXT),
        url: raw.url,
        body: shortText(raw.body),
        usage: knownUsage(raw.usage) ?? meta.usage,
        info: isRecord(raw.info) ? raw.info : undefined,
      });
    }
  }
  images.sort((a, b) => (a.shortcode < b.shortcode ? -1 : a.shortcode > b.shortcode ? 1 : 0));
  return { id, deleted: c.pack === undefined && c.images === undefined, address, meta, images };
}

/** The pack's images of a usage, sorted by shortcode. */
export function packImages(pack: ImagePack, usage: ImageUsage): PackImage[] {
  return pack.images.filter((image) => image.usage.includes(usage));
}

/** The pack's avatar: its own, else the first image of the usage. */
export function packAvatar(pack: ImagePack, usage: ImageUsage): string | undefined {
  return pack.meta.avatarUrl ?? packImages(pack, usage)[0]?.url;
}

/** The personal pack, or undefined when there is none. */
export function getUserImagePack(client: MatrixClient): ImagePack | undefined {
  const event = client.getAccountData(USER_EMOTES_TYPE as never) as MatrixEvent | undefined;
  if (!event) return undefined;
  const pack = parseImagePack(event.getContent(), client.getSafeUserId());
  return pack.deleted ? undefined : pack;
}

function roomPackFromEvent(event: MatrixEvent): ImagePack | undefined {
  const roomId = event.getRoomId();
  const stateKey = event.getStateKey();
  if (!roomId || stateKey === undefined) return undefined;
  const pack = parseImagePack(event.getContent(), event.getId() ?? `${roomId}/${stateKey}`, { roomId, stateKey });
  return pack.deleted ? undefined : pack;
}

/** The room packs the user made global (rooms the client knows only). */
export function getGlobalImagePacks(client: MatrixClient): ImagePack[] {
  const event = client.getAccountData(EMOTE_ROOMS_TYPE as never) as MatrixEvent | undefined;
  const rooms = event?.getContent().rooms;
  if (!isRecord(rooms)) return [];
  const packs: ImagePack[] = [];
  for (const [roomId, keys] of Object.entries(rooms)) {
    if (!isRecord(keys)) continue;
    const room = client.getRoom(roomId);
    if (!room) continue;
    for (const stateKey of Object.keys(keys)) {
      const state = room.currentState.getStateEvents(ROOM_EMOTES_TYPE, stateKey);
      const pack = state ? roomPackFromEvent(state) : undefined;
      if (pack) packs.push(pack);
    }
  }
  return packs;
}

/** Every pack of a room. */
export function getRoomImagePacks(room: Room): ImagePack[] {
  const packs: ImagePack[] = [];
  for (const event of room.currentState.getStateEvents(ROOM_EMOTES_TYPE)) {
    const pack = roomPackFromEvent(event);
    if (pack) packs.push(pack);
  }
  return packs;
}

/**
 * The packs offered for a usage: the personal pack, then the global packs,
 * then the room packs not already among the global ones; only packs with an
 * image of that usage.
 */
export function relevantImagePacks(
  usage: ImageUsage,
  personal: ImagePack | undefined,
  global: readonly ImagePack[],
  roomPacks: readonly ImagePack[],
): ImagePack[] {
  const globalIds = new Set(global.map((p) => p.id));
  const all = [...(personal ? [personal] : []), ...global, ...roomPacks.filter((p) => !globalIds.has(p.id))];
  return all.filter((pack) => pack.images.some((image) => image.usage.includes(usage)));
}

/** Parent spaces of a room, as its `m.space.parent` state and the joined spaces' `m.space.child` state say. */
export function parentSpaceIds(client: MatrixClient, room: Room): string[] {
  const parents = new Set<string>();
  for (const ev of room.currentState.getStateEvents('m.space.parent')) {
    const key = ev.getStateKey();
    if (key && isRecord(ev.getContent()) && Array.isArray(ev.getContent().via)) parents.add(key);
  }
  for (const space of client.getRooms()) {
    if (!space.isSpaceRoom() || space.getMyMembership() !== 'join') continue;
    const child = space.currentState.getStateEvents('m.space.child', room.roomId);
    if (child && Array.isArray(child.getContent().via)) parents.add(space.roomId);
  }
  parents.delete(room.roomId);
  return [...parents];
}

/** The room and all its parent spaces the client knows, nearest first, each once. */
export function imagePackRooms(client: MatrixClient, roomId: string): Room[] {
  const out: Room[] = [];
  const seen = new Set<string>();
  const queue = [roomId];
  while (queue.length > 0 && out.length < 50) {
    const id = queue.shift()!;
    if (seen.has(id)) continue;
    seen.add(id);
    const room = client.getRoom(id);
    if (!room) continue;
    out.push(room);
    queue.push(...parentSpaceIds(client, room));
  }
  return out;
}
