// Power levels as the permission checks read them: the room's
// `m.room.power_levels` content with the defaults filled in, the creators of
// newer room versions (who stand above every level), and the checks for
// state events and member actions. Room state comes from other users and
// servers: every value is checked before it is used.
import { EventType, type Room } from 'matrix-js-sdk';
import { isRecord } from '../../shared/utils/values';

export interface PowerLevels {
  users_default: number;
  state_default: number;
  events_default: number;
  invite: number;
  redact: number;
  kick: number;
  ban: number;
  historical: number;
  events: Record<string, number>;
  users: Record<string, number>;
  notifications: Record<string, number>;
}

export const POWER_LEVEL_DEFAULTS: Readonly<PowerLevels> = Object.freeze({
  users_default: 0,
  state_default: 50,
  events_default: 0,
  invite: 0,
  redact: 50,
  kick: 50,
  ban: 50,
  historical: 0,
  events: {},
  users: {},
  notifications: { room: 50 },
});

export const ADMIN_LEVEL = 100;
export const MODERATOR_LEVEL = 50;

/** A level as the content holds it: an integer, or (older room versions) its decimal text. */
export function parseLevel(value: unknown): number | undefined {
  if (typeof value === 'number' && Number.isFinite(value)) return Math.trunc(value);
  if (typeof value === 'string' && /^\s*[+-]?\d{1,15}\s*$/.test(value)) return Number.parseInt(value, 10);
  return undefined;
}

function levelMap(value: unknown, fallback: Record<string, number>): Record<string, number> {
  if (!isRecord(value)) return { ...fallback };
  const out: Record<string, number> = Object.create(null);
  for (const [key, raw] of Object.entries(value)) {
    const level = parseLevel(raw);
    if (level !== undefined) out[key] = level;
  }
  return out;
}

/** The content with every missing or unusable key taken from the defaults. */
export function readPowerLevels(content: unknown): PowerLevels {
  const raw = isRecord(content) ? content : {};
  const level = (key: keyof PowerLevels) => parseLevel(raw[key]) ?? (POWER_LEVEL_DEFAULTS[key] as number);
  return {
    users_default: level('users_default'),
    state_default: level('state_default'),
    events_default: level('events_default'),
    invite: level('invite'),
    redact: level('redact'),
    kick: level('kick'),
    ban: level('ban'),
    historical: level('historical'),
    events: levelMap(raw.events, POWER_LEVEL_DEFAULTS.events),
    users: levelMap(raw.users, POWER_LEVEL_DEFAULTS.users),
    notifications: levelMap(raw.notifications, POWER_LEVEL_DEFAULTS.notifications),
  };
}

const own = (map: Record<string, number>, key: string) => Object.prototype.hasOwnProperty.call(map, key);

/** Room versions "1" to "11" have no creators above the levels. */
export function hasPrivilegedCreators(roomVersion: unknown): boolean {
  const version = typeof roomVersion === 'string' ? roomVersion : '1';
  return !/^(?:[1-9]|1[01])$/.test(version);
}

/** The creators of a room from its creation event: the sender and `additional_creators`, for newer room versions only. */
export function roomCreatorsOf(createContent: unknown, createSender: string | undefined): string[] {
  const content = isRecord(createContent) ? createContent : {};
  if (!hasPrivilegedCreators(content.room_version) || !createSender) return [];
  const extra = Array.isArray(content.additional_creators) ? content.additional_creators.filter((id): id is string => typeof id === 'string') : [];
  return [createSender, ...extra];
}

/** A user's level: their entry, else `users_default`; creators stand above every level. */
export function userPowerLevel(pl: PowerLevels, userId: string, creators: readonly string[] = []): number {
  if (creators.includes(userId)) return Number.POSITIVE_INFINITY;
  return own(pl.users, userId) ? pl.users[userId] : pl.users_default;
}

/** The level sending a state event of `type` needs: its entry in `events`, else `state_default`. */
export function stateEventLevel(pl: PowerLevels, type: string): number {
  return own(pl.events, type) ? pl.events[type] : pl.state_default;
}

/** The level sending a message event of `type` needs: its entry in `events`, else `events_default`. */
export function messageEventLevel(pl: PowerLevels, type: string): number {
  return own(pl.events, type) ? pl.events[type] : pl.events_default;
}

export function maySendStateEvent(pl: PowerLevels, creators: readonly string[], userId: string, type: string): boolean {
  return userPowerLevel(pl, userId, creators) >= stateEventLevel(pl, type);
}

export function maySendMessageEvent(pl: PowerLevels, creators: readonly string[], userId: string, type: string): boolean {
  return userPowerLevel(pl, userId, creators) >= messageEventLevel(pl, type);
}

export type MemberAction = 'invite' | 'kick' | 'ban' | 'redact';

/** Kicking and banning also need a level above the target's; creators cannot be removed. */
export function mayActOnMember(pl: PowerLevels, creators: readonly string[], userId: string, action: MemberAction, targetId?: string): boolean {
  const mine = userPowerLevel(pl, userId, creators);
  if (mine < pl[action]) return false;
  if ((action === 'kick' || action === 'ban') && targetId !== undefined) {
    if (targetId === userId) return false;
    return mine > userPowerLevel(pl, targetId, creators);
  }
  return true;
}

/** The whole current content with one key replaced (unknown keys of other clients are kept). */
export function withPowerLevel(content: unknown, key: string, level: number): Record<string, unknown> {
  return { ...(isRecord(content) ? content : {}), [key]: level };
}

export type MemberRole = 'admin' | 'moderator' | 'member';

export function roleForLevel(level: number): MemberRole {
  if (level >= ADMIN_LEVEL) return 'admin';
  if (level >= MODERATOR_LEVEL) return 'moderator';
  return 'member';
}

/** What the checks need of a room: its levels (null without a power-levels event) and its creators. */
export interface RoomPowerFacts {
  /** null when the room has no `m.room.power_levels` event. */
  content: Record<string, unknown> | null;
  levels: PowerLevels;
  creators: string[];
}

export function roomPowerFacts(room: Room): RoomPowerFacts {
  const event = room.currentState.getStateEvents(EventType.RoomPowerLevels, '');
  const raw = event?.getContent();
  const content = isRecord(raw) && Object.keys(raw).length > 0 ? raw : null;
  const create = room.currentState.getStateEvents(EventType.RoomCreate, '');
  return { content, levels: readPowerLevels(content), creators: roomCreatorsOf(create?.getContent(), create?.getSender()) };
}

/** A member's level in a room (creators count as above everyone). */
export function memberLevel(facts: RoomPowerFacts, userId: string): number {
  return userPowerLevel(facts.levels, userId, facts.creators);
}
