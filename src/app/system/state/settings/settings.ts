// The device-local settings record, its defaults and its storage.
import { isRecord } from '../../../shared/utils/values';

export type ThemeMode = 'dark' | 'light' | 'system';

export interface Settings {
  monochromeMode?: boolean;
  themeMode: ThemeMode;
  /** Root text size in percent. */
  pageZoom: number;
  hideActivity: boolean;
  memberSortIndex: number;
  /** 0 modern, 1 compact, 2 bubble. */
  messageLayout: 0 | 1 | 2;
  hideMembershipUpdates: boolean;
  hideProfileUpdates: boolean;
  showHiddenEvents: boolean;
  classicUsernameColors: boolean;
  showNotifications: boolean;
  notificationSounds: boolean;
  notificationPreview: boolean;
  use24HourClock: boolean;
  dateFormat: string;
  sendOnEnter: boolean;
  showTypingIndicator: boolean;
  showReadReceipts: boolean;
  sharePresence: boolean;
}

export const DEFAULT_SETTINGS: Readonly<Settings> = Object.freeze({
  monochromeMode: false,
  themeMode: 'dark',
  pageZoom: 100,
  hideActivity: false,
  memberSortIndex: 0,
  messageLayout: 0,
  hideMembershipUpdates: false,
  hideProfileUpdates: true,
  showHiddenEvents: false,
  classicUsernameColors: false,
  showNotifications: true,
  notificationSounds: true,
  notificationPreview: true,
  use24HourClock: false,
  dateFormat: 'D MMM YYYY',
  sendOnEnter: true,
  showTypingIndicator: true,
  showReadReceipts: true,
  sharePresence: true,
});

export const SETTINGS_KEY = 'veyra_web_settings';
export const LEGACY_SETTINGS_KEY = 'settings';

/** Old field name → current field name. */
export const LEGACY_FIELD_NAMES: Readonly<Record<string, keyof Settings>> = Object.freeze({
  memberSortFilterIndex: 'memberSortIndex',
  hideMembershipEvents: 'hideMembershipUpdates',
  hideNickAvatarEvents: 'hideProfileUpdates',
  legacyUsernameColor: 'classicUsernameColors',
  isNotificationSounds: 'notificationSounds',
  hour24Clock: 'use24HourClock',
  dateFormatString: 'dateFormat',
});

type KeyValueStorage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

const defaultStorage = (): KeyValueStorage => localStorage;

function parseRecord(text: string): Record<string, unknown> | null {
  try {
    const value: unknown = JSON.parse(text);
    return isRecord(value) ? value : null;
  } catch {
    return null;
  }
}

/** Renames legacy fields and keeps only fields the record knows. */
export function migrateLegacySettings(legacy: Record<string, unknown>): Partial<Settings> {
  const out: Record<string, unknown> = {};
  for (const [name, value] of Object.entries(legacy)) {
    const current = Object.prototype.hasOwnProperty.call(LEGACY_FIELD_NAMES, name) ? LEGACY_FIELD_NAMES[name] : name;
    if (Object.prototype.hasOwnProperty.call(DEFAULT_SETTINGS, current)) out[current] = value;
  }
  return out as Partial<Settings>;
}

function readStored(storage: KeyValueStorage): Record<string, unknown> {
  const current = storage.getItem(SETTINGS_KEY);
  if (current !== null) return parseRecord(current) ?? {};
  const legacyText = storage.getItem(LEGACY_SETTINGS_KEY);
  if (legacyText === null) return {};
  const legacy = parseRecord(legacyText);
  if (!legacy) {
    storage.removeItem(LEGACY_SETTINGS_KEY);
    return {};
  }
  const migrated = migrateLegacySettings(legacy);
  storage.setItem(SETTINGS_KEY, JSON.stringify(migrated));
  storage.removeItem(LEGACY_SETTINGS_KEY);
  return migrated;
}

/** The stored record over the defaults (migrating a legacy record first). */
export function getSettings(storage: KeyValueStorage = defaultStorage()): Settings {
  return { ...DEFAULT_SETTINGS, ...readStored(storage) } as Settings;
}

export function setSettings(settings: Settings, storage: KeyValueStorage = defaultStorage()): void {
  storage.setItem(SETTINGS_KEY, JSON.stringify(settings));
}
