// Rules of the background notifications: which events notify, what a
// notification says, and the room notification preferences read from the
// user's push rules. Everything here is pure; notifier.ts wires it to the client.
import { isRoomMuted, type PushRulesLike } from '../../system/state/unread';
import { getLocalpart } from '../../shared/utils/userId';
import { isRecord } from '../../shared/utils/values';

// -- notification modes and room preferences ----------------------------------

export type NotificationMode = 'NotifyLoud' | 'Notify' | 'OFF';

/** "NotifyLoud" for "notify" with a sound tweak, "Notify" for "notify" alone, otherwise "OFF". */
export function notificationMode(actions: unknown): NotificationMode {
  if (!Array.isArray(actions) || !actions.includes('notify')) return 'OFF';
  const loud = actions.some((action) => isRecord(action) && action.set_tweak === 'sound');
  return loud ? 'NotifyLoud' : 'Notify';
}

export interface RoomsNotificationPreferences {
  /** Override rules for a single room whose mode is off. */
  mute: ReadonlySet<string>;
  /** Room rules whose mode is off. */
  specialMessages: ReadonlySet<string>;
  /** Room rules whose mode is not off. */
  allMessages: ReadonlySet<string>;
}

export const EMPTY_PREFERENCES: RoomsNotificationPreferences = Object.freeze({
  mute: new Set<string>(),
  specialMessages: new Set<string>(),
  allMessages: new Set<string>(),
});

function ruleList(value: unknown): { rule_id: string; actions?: unknown }[] {
  if (!Array.isArray(value)) return [];
  return value.filter((rule): rule is { rule_id: string; actions?: unknown } => isRecord(rule) && typeof rule.rule_id === 'string');
}

/** The three preference sets; missing or malformed push rules give empty sets. */
export function roomsNotificationPreferences(pushRules: unknown): RoomsNotificationPreferences {
  const global = isRecord(pushRules) && isRecord(pushRules.global) ? pushRules.global : null;
  if (!global) return EMPTY_PREFERENCES;
  const mute = new Set<string>();
  const specialMessages = new Set<string>();
  const allMessages = new Set<string>();
  for (const rule of ruleList(global.override)) {
    if (rule.rule_id.startsWith('!') && notificationMode(rule.actions) === 'OFF') mute.add(rule.rule_id);
  }
  for (const rule of ruleList(global.room)) {
    if (notificationMode(rule.actions) === 'OFF') specialMessages.add(rule.rule_id);
    else allMessages.add(rule.rule_id);
  }
  return { mute, specialMessages, allMessages };
}

/**
 * Whether a room must never notify. Besides an override rule that switches
 * the room off, the room rule this client writes when the user mutes a room
 * (the chat list then shows it as muted) also counts.
 */
export function isMutedForNotifications(roomId: string, preferences: RoomsNotificationPreferences, pushRules: unknown): boolean {
  // The unread rules check every rule's shape themselves.
  return preferences.mute.has(roomId) || isRoomMuted(roomId, isRecord(pushRules) ? (pushRules as PushRulesLike) : undefined);
}

// -- message notifications ----------------------------------------------------

export interface NotificationCounts {
  total: number;
  highlight: number;
}

/** The server counts as this feature compares them: the total is at least the highlight count. */
export function normaliseCounts(total: number | undefined, highlight: number | undefined): NotificationCounts {
  const h = Math.max(0, highlight ?? 0);
  return { highlight: h, total: Math.max(total ?? 0, h) };
}

/** What the notifier knows about one announced timeline event. */
export interface MessageEventFacts {
  syncState: string | null;
  windowFocused: boolean;
  selectedRoomId: string | null;
  roomId: string | null;
  /** Announced as a live event (not from back-pagination or a store). */
  live: boolean;
  /** A message, sticker or room creation that is neither redacted nor an edit. */
  notifying: boolean;
  muted: boolean;
  eventId: string | null | undefined;
  senderId: string | null | undefined;
  ownUserId: string | null | undefined;
}

export type MessageGate = 'not-syncing' | 'room-in-view' | 'ignored' | 'own-or-anonymous' | 'pass';

/** Steps 1–4 of the message rule: whether an event is considered at all. */
export function messageGate(f: MessageEventFacts): MessageGate {
  if (f.syncState !== 'SYNCING') return 'not-syncing';
  if (f.windowFocused && f.roomId !== null && f.roomId === f.selectedRoomId) return 'room-in-view';
  if (!f.roomId || !f.live || !f.notifying || f.muted) return 'ignored';
  if (!f.senderId || !f.eventId || f.senderId === f.ownUserId) return 'own-or-anonymous';
  return 'pass';
}

/**
 * Step 5: compares the room's counts with the cached ones and stores the new
 * counts. True when the change is worth a notification (a non-zero total
 * that differs from what was seen before, or seen for the first time).
 */
export function takeCountChange(cache: Map<string, NotificationCounts>, roomId: string, counts: NotificationCounts): boolean {
  const before = cache.get(roomId);
  cache.set(roomId, counts);
  if (counts.total === 0) return false;
  return !before || before.total !== counts.total || before.highlight !== counts.highlight;
}

export interface NotificationSettings {
  showNotifications: boolean;
  notificationSounds: boolean;
  notificationPreview: boolean;
}

export interface AlertPlan {
  /** Show a system notification. */
  show: boolean;
  /** Play the alert sound. */
  sound: boolean;
}

/** Steps 6 and 7: a notification only with the setting on and the permission granted; the sound independently. */
export function alertPlan(settings: Pick<NotificationSettings, 'showNotifications' | 'notificationSounds'>, permission: string): AlertPlan {
  return { show: settings.showNotifications && permission === 'granted', sound: settings.notificationSounds };
}

/** The name a notification gives the sender: their name in the room unless it is just the id, else the id's localpart, else the id. */
export function notificationSenderName(senderId: string, displayName: string | null | undefined): string {
  if (displayName && displayName !== senderId) return displayName;
  return getLocalpart(senderId) || senderId;
}

export const UNKNOWN_ROOM_TITLE = 'Unknown';

export function notificationTitle(roomName: string | null | undefined): string {
  return roomName && roomName.trim() !== '' ? roomName : UNKNOWN_ROOM_TITLE;
}

export type Translate = (key: string, values?: Record<string, unknown>) => string;

/**
 * The body of a message notification. It never carries message text; with
 * previews off it does not even name the sender.
 */
export function messageNotificationBody(t: Translate, preview: boolean, senderName: string): string {
  return preview ? t('settings.notifications_new_message_from', { name: senderName }) : t('settings.notifications_new_message');
}

// -- invitations ---------------------------------------------------------------

/** How many invitations to announce (0: none), given the count at the previous check. */
export function invitationGrowth(previous: number, current: number, syncState: string | null): number {
  return syncState === 'SYNCING' && current > previous ? current - previous : 0;
}

export const INVITATION_TITLE = 'Invitation';
export const INVITATION_ICON = '/logo.svg';

/** Fixed English, not from the catalogue. */
export function invitationBody(growth: number): string {
  return `You have ${growth} new invitation request.`;
}
