// Rules of auto-delete: the room state that holds the setting, the notice a
// change posts, who may change it or run the deletion, and which events a
// run deletes.
import type { MatrixEvent } from 'matrix-js-sdk';
import { AUTO_DELETE_NOTICE_KEY, EVENT_MESSAGE, eventContent, isConfirmedEventId, isDecryptionFailureEvent } from '../../entities/message';
import { isRecord } from '../../shared/utils/values';
import { isSystemNotice } from '../delete-all';
import { maySendMessageEvent, maySendStateEvent, userPowerLevel, type RoomPowerFacts } from '../room-settings';

export const AUTO_DELETE_EVENT_TYPE = 'io.veyra.room.auto_delete';

export interface AutoDeleteSetting {
  enabled: boolean;
  /** Seconds; 0 is off. */
  maxAge: number;
  enabledBy: string;
  enabledAt: number;
}

export const AUTO_DELETE_INTERVALS = [
  { seconds: 0, key: 'auto_delete.off', label: 'Off' },
  { seconds: 3600, key: 'auto_delete.1_hour', label: '1 hour' },
  { seconds: 86400, key: 'auto_delete.24_hours', label: '24 hours' },
  { seconds: 604800, key: 'auto_delete.7_days', label: '7 days' },
  { seconds: 2592000, key: 'auto_delete.30_days', label: '30 days' },
] as const;

/** The setting in a state event's content; null without a usable `max_age` (no setting). */
export function parseAutoDeleteContent(content: unknown): AutoDeleteSetting | null {
  if (!isRecord(content)) return null;
  const maxAge = content.max_age;
  if (typeof maxAge !== 'number' || !Number.isFinite(maxAge) || maxAge < 0) return null;
  const seconds = Math.floor(maxAge);
  return {
    enabled: typeof content.enabled === 'boolean' ? content.enabled : seconds > 0,
    maxAge: seconds,
    enabledBy: typeof content.enabled_by === 'string' ? content.enabled_by : '',
    enabledAt: typeof content.enabled_at === 'number' && Number.isFinite(content.enabled_at) ? content.enabled_at : 0,
  };
}

/** Whether a run has something to do: on, with a positive age. */
export function isActiveSetting(setting: AutoDeleteSetting | null): setting is AutoDeleteSetting {
  return !!setting && setting.enabled && setting.maxAge > 0;
}

export function autoDeleteStateContent(seconds: number, userId: string, now: number): Record<string, unknown> {
  return { enabled: seconds > 0, max_age: seconds, enabled_by: userId, enabled_at: now };
}

/** The English name of an interval, as the notice body writes it (other clients read the body). */
export function intervalLabel(seconds: number): string {
  return AUTO_DELETE_INTERVALS.find((i) => i.seconds === seconds)?.label ?? `${seconds} seconds`;
}

export function autoDeleteNoticeContent(seconds: number): Record<string, unknown> {
  return {
    msgtype: 'm.notice',
    body: seconds > 0 ? `Auto-delete enabled: messages older than ${intervalLabel(seconds)} will be deleted` : 'Auto-delete disabled',
    [AUTO_DELETE_NOTICE_KEY]: { action: seconds > 0 ? 'enabled' : 'disabled', max_age: seconds },
  };
}

export interface AutoDeletePermissions {
  /** May choose the interval: send the state event and its notice. */
  canSet: boolean;
  /** May run the deletion, and (room info) delete all messages: the redaction level. */
  canRun: boolean;
}

/**
 * Without power levels only the members of a direct chat may manage
 * auto-delete (both hold every right there). Otherwise choosing needs the
 * level the state event and the notice really need, and running needs the
 * redaction level.
 */
export function autoDeletePermissions(facts: RoomPowerFacts, userId: string, isDirect: boolean): AutoDeletePermissions {
  if (!facts.content) return { canSet: isDirect, canRun: isDirect };
  const { levels, creators } = facts;
  return {
    canSet: maySendStateEvent(levels, creators, userId, AUTO_DELETE_EVENT_TYPE) && maySendMessageEvent(levels, creators, userId, EVENT_MESSAGE),
    canRun: userPowerLevel(levels, userId, creators) >= levels.redact,
  };
}

/** The answer room info uses for "Delete all messages". */
export function canManageAutoDelete(facts: RoomPowerFacts, userId: string, isDirect: boolean): boolean {
  return autoDeletePermissions(facts, userId, isDirect).canRun;
}

/**
 * The events a run deletes now: confirmed messages (decrypted ones count)
 * older than the cut-off, not redacted, not the program's own notices, not
 * undecryptable, and not tried before in this run.
 */
export function autoDeleteCandidates(events: readonly MatrixEvent[], cutoff: number, attempted: ReadonlySet<string>): string[] {
  const ids: string[] = [];
  const seen = new Set<string>();
  for (const event of events) {
    const id = event.getId();
    if (!isConfirmedEventId(id) || attempted.has(id) || seen.has(id)) continue;
    if (event.isState() || event.getType() !== EVENT_MESSAGE || event.isRedacted()) continue;
    if (event.getTs() >= cutoff) continue;
    const content = eventContent(event);
    if (isSystemNotice(content) || isDecryptionFailureEvent(event, content)) continue;
    seen.add(id);
    ids.push(id);
  }
  return ids;
}

/** The progress of a pass: deleted relative to its candidates, at most 95 % until the run ends. */
export function passProgress(deleted: number, candidates: number): number {
  if (candidates <= 0) return 0;
  return Math.min(95, Math.round((deleted / candidates) * 100));
}
