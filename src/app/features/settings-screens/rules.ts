// Rules of the settings pages: the menu, the switches and the keys they
// bind, storage sizes and the blocked-users list.
import type { Settings } from '../../system/state/settings';
import { getLocalpart } from '../../shared/utils/userId';
import { isRecord } from '../../shared/utils/values';

export type SettingsPageId =
  | 'general'
  | 'appearance'
  | 'notifications'
  | 'privacy'
  | 'data-storage'
  | 'devices'
  | 'security'
  | 'updates'
  | 'about'
  | 'edit-profile';

/** The menu's entries in order; "Updates" only where the native updater exists. */
export function settingsMenuPages(supportsUpdates: boolean): SettingsPageId[] {
  const pages: SettingsPageId[] = ['general', 'appearance', 'notifications', 'privacy', 'data-storage', 'devices', 'security'];
  if (supportsUpdates) pages.push('updates');
  pages.push('about');
  return pages;
}

/** The name the menu's header shows: the display name, unless empty or a raw id, else the id's localpart. */
export function menuUserName(displayName: string | null | undefined, userId: string): string {
  if (displayName && displayName.trim() !== '' && !displayName.startsWith('@')) return displayName;
  return getLocalpart(userId);
}

export type BooleanSetting = { [K in keyof Settings]-?: Settings[K] extends boolean | undefined ? K : never }[keyof Settings];

export interface SwitchBinding {
  key: BooleanSetting;
  label: string;
  description?: string;
}

/** Every switch of every page, with the settings key it writes. */
export const PAGE_SWITCHES: Readonly<Record<'general' | 'notifications' | 'privacy', readonly SwitchBinding[]>> = {
  general: [
    { key: 'sendOnEnter', label: 'settings.send_on_enter', description: 'settings.send_on_enter_hint' },
    { key: 'showTypingIndicator', label: 'settings.show_typing', description: 'settings.show_typing_hint' },
    { key: 'showReadReceipts', label: 'settings.show_receipts', description: 'settings.show_receipts_hint' },
  ],
  notifications: [
    { key: 'showNotifications', label: 'settings.enable_notifications' },
    { key: 'notificationSounds', label: 'settings.notification_sound' },
    { key: 'notificationPreview', label: 'settings.message_preview', description: 'settings.message_preview_hint' },
  ],
  privacy: [
    { key: 'sharePresence', label: 'settings.share_presence', description: 'settings.share_presence_hint' },
    // The same key as "Show typing indicator" on the general page.
    { key: 'showTypingIndicator', label: 'settings.share_typing', description: 'settings.share_typing_hint' },
    { key: 'showReadReceipts', label: 'settings.show_receipts' },
  ],
};

const UNITS = ['B', 'KB', 'MB', 'GB'] as const;

/** Bytes in B, KB, MB or GB (powers of 1024), one decimal, a trailing ".0" dropped; 0 is "0 B". */
export function formatBytes(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes <= 0) return '0 B';
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  const text = (Math.round(value * 10) / 10).toFixed(1).replace(/\.0$/, '');
  return `${text} ${UNITS[unit]}`;
}

/** The usage bar: whole percent of the quota, at most 100. */
export function usagePercent(usage: number, quota: number): number {
  if (!Number.isFinite(usage) || !Number.isFinite(quota) || quota <= 0 || usage <= 0) return 0;
  return Math.min(100, Math.round((usage / quota) * 100));
}

export const IGNORED_USERS_TYPE = 'm.ignored_user_list';

/** The user ids of `m.ignored_user_list` content (anything malformed is skipped). */
export function ignoredUsersFrom(content: unknown): string[] {
  if (!isRecord(content) || !isRecord(content.ignored_users)) return [];
  return Object.keys(content.ignored_users).filter((id) => id.startsWith('@'));
}

/** The list without one user, to store as the new ignored-users list. */
export function withoutIgnoredUser(ignored: readonly string[], userId: string): string[] {
  return ignored.filter((id) => id !== userId);
}
