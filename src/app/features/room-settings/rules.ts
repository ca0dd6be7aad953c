// Rules of the room settings panel: what the room state says about access,
// history and encryption, the requests a profile save sends, and how a
// directory failure is explained.
import { isRecord } from '../../shared/utils/values';

export const JOIN_RULES = ['invite', 'public'] as const;
export type JoinRuleChoice = (typeof JOIN_RULES)[number];
export const HISTORY_VISIBILITIES = ['shared', 'invited', 'joined', 'world_readable'] as const;
export type HistoryChoice = (typeof HISTORY_VISIBILITIES)[number];
export const LEVEL_CHOICES = [0, 50, 100] as const;

/** The join rule the selector shows: no event (or an unknown rule) reads as invite-only, other known rules as they are. */
export function joinRuleOf(content: unknown): string {
  const rule = isRecord(content) ? content.join_rule : undefined;
  return typeof rule === 'string' && rule !== '' ? rule : 'invite';
}

/** "shared" when there is no event. */
export function historyVisibilityOf(content: unknown): string {
  const value = isRecord(content) ? content.history_visibility : undefined;
  return typeof value === 'string' && value !== '' ? value : 'shared';
}

export type EncryptionState = 'enabled' | 'unavailable_public' | 'off';

export function encryptionState(encrypted: boolean, joinRule: string): EncryptionState {
  if (encrypted) return 'enabled';
  if (joinRule === 'public') return 'unavailable_public';
  return 'off';
}

/** The permissions rows: the key each changes and what shows when the content lacks it. */
export const PERMISSION_ROWS = [
  { key: 'users_default', label: 'room_settings.default_role', hint: 'room_settings.default_role_hint', absent: 0 },
  { key: 'events_default', label: 'room_settings.send_messages', hint: 'room_settings.send_messages_hint', absent: 0 },
  { key: 'invite', label: 'room_settings.invite', hint: 'room_settings.invite_hint', absent: 0 },
  { key: 'kick', label: 'room_settings.kick', hint: 'room_settings.kick_hint', absent: 50 },
  { key: 'ban', label: 'room_settings.ban', hint: 'room_settings.ban_hint', absent: 50 },
] as const;

export interface ProfileForm {
  name: string;
  topic: string;
  /** The avatar the form ends with: the current one, a new upload's URI, or "" when removed. */
  avatarUrl: string;
}

export interface ProfilePermissions {
  avatar: boolean;
  name: boolean;
  topic: boolean;
}

export type ProfileStep = { type: 'm.room.avatar' | 'm.room.name' | 'm.room.topic'; content: Record<string, unknown> };

/**
 * The state events "Save" sends, in order: the avatar (set, changed, or
 * removed when there was one), the name and the topic when they changed and
 * may be changed.
 */
export function profileSaveSteps(current: ProfileForm, form: ProfileForm, may: ProfilePermissions): ProfileStep[] {
  const steps: ProfileStep[] = [];
  if (may.avatar && form.avatarUrl !== current.avatarUrl) {
    if (form.avatarUrl !== '') steps.push({ type: 'm.room.avatar', content: { url: form.avatarUrl } });
    else if (current.avatarUrl !== '') steps.push({ type: 'm.room.avatar', content: {} });
  }
  if (may.name && form.name !== current.name) steps.push({ type: 'm.room.name', content: { name: form.name } });
  if (may.topic && form.topic !== current.topic) steps.push({ type: 'm.room.topic', content: { topic: form.topic } });
  return steps;
}

export type DirectoryFailure = 'no_permission' | 'failed';

/** A refused publication reads as missing permission; anything else as a failure. */
export function directoryFailureKind(error: unknown): DirectoryFailure {
  const e = isRecord(error) ? error : {};
  const data = isRecord(e.data) ? e.data : {};
  const code = e.errcode ?? data.errcode;
  const message = typeof e.message === 'string' ? e.message : typeof data.error === 'string' ? data.error : '';
  return code === 'M_UNKNOWN' || message.includes('Not allowed') ? 'no_permission' : 'failed';
}

export const MEMBERS_SHOWN = 20;
