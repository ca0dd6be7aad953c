// Power levels as the message actions read them, from room state that any
// member with enough power may have written: values are type-checked and
// anything malformed reads as absent.
import type { Room } from 'matrix-js-sdk';

export interface PowerLevelsView {
  users: Readonly<Record<string, number>>;
  usersDefault?: number;
  stateDefault?: number;
  redact?: number;
  events: Readonly<Record<string, number>>;
}

/** A level as written: an integer, or (older rooms) an integer in a string. */
function level(value: unknown): number | undefined {
  if (typeof value === 'number' && Number.isFinite(value)) return value;
  if (typeof value === 'string' && /^-?\d+$/.test(value.trim())) return Number(value.trim());
  return undefined;
}

function levels(value: unknown): Record<string, number> {
  const out: Record<string, number> = {};
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return out;
  for (const [key, raw] of Object.entries(value)) {
    const n = level(raw);
    if (n !== undefined) out[key] = n;
  }
  return out;
}

/** The `m.room.power_levels` content, or undefined when the room has none (or it is not an object). */
export function readPowerLevels(content: unknown): PowerLevelsView | undefined {
  if (typeof content !== 'object' || content === null || Array.isArray(content)) return undefined;
  const c = content as Record<string, unknown>;
  return {
    users: levels(c.users),
    usersDefault: level(c.users_default),
    stateDefault: level(c.state_default),
    redact: level(c.redact),
    events: levels(c.events),
  };
}

/**
 * The creators of a room: in room versions after 11 the creation event's
 * sender and its `additional_creators` stand above every power level and are
 * not listed in `users`. Older versions have none.
 */
export function roomCreators(createContent: unknown, createSender: string | undefined): ReadonlySet<string> {
  const c = (typeof createContent === 'object' && createContent !== null ? createContent : {}) as Record<string, unknown>;
  const version = typeof c.room_version === 'string' ? c.room_version : '1';
  if (/^(?:[1-9]|1[01])$/.test(version)) return new Set();
  const creators = new Set<string>();
  if (createSender) creators.add(createSender);
  if (Array.isArray(c.additional_creators)) for (const id of c.additional_creators) if (typeof id === 'string') creators.add(id);
  return creators;
}

/** The user's level: their entry in `users`, else `users_default`, else 0; creators stand above all. */
export function userPowerLevel(powerLevels: PowerLevelsView, userId: string, creators: ReadonlySet<string> = new Set()): number {
  if (creators.has(userId)) return Number.POSITIVE_INFINITY;
  return powerLevels.users[userId] ?? powerLevels.usersDefault ?? 0;
}

/** What the permission rules need from a room, read from its current state now. */
export interface RoomPowerFacts {
  powerLevels: PowerLevelsView | undefined;
  creators: ReadonlySet<string>;
}

export function roomPowerFacts(room: Room): RoomPowerFacts {
  const pl = room.currentState.getStateEvents('m.room.power_levels', '');
  const create = room.currentState.getStateEvents('m.room.create', '');
  return {
    powerLevels: pl ? readPowerLevels(pl.getContent()) : undefined,
    creators: roomCreators(create?.getContent(), create?.getSender()),
  };
}
