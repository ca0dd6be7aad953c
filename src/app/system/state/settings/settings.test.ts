import { describe, expect, it } from 'vitest';
import { DEFAULT_SETTINGS, getSettings, LEGACY_SETTINGS_KEY, setSettings, SETTINGS_KEY, type Settings } from './settings';
import { bodyAppearance, DARK_THEME, LIGHT_THEME, themeFor } from './theme';

function memoryStorage(initial: Record<string, string> = {}) {
  const data = new Map(Object.entries(initial));
  return {
    data,
    getItem: (k: string) => data.get(k) ?? null,
    setItem: (k: string, v: string) => void data.set(k, v),
    removeItem: (k: string) => void data.delete(k),
  };
}

describe('getSettings', () => {
  it('returns the defaults when nothing is stored', () => {
    expect(getSettings(memoryStorage())).toEqual(DEFAULT_SETTINGS);
  });

  it('merges a stored record over the defaults, keeping unknown members', () => {
    const storage = memoryStorage({ [SETTINGS_KEY]: JSON.stringify({ themeMode: 'light', extra: 'kept' }) });
    const settings = getSettings(storage) as Settings & { extra?: string };
    expect(settings.themeMode).toBe('light');
    expect(settings.pageZoom).toBe(100);
    expect(settings.extra).toBe('kept');
  });

  it.each(['not json', '[1,2]', '"text"', 'null'])('reads the corrupt record %j as defaults and leaves it in place', (stored) => {
    const storage = memoryStorage({ [SETTINGS_KEY]: stored, [LEGACY_SETTINGS_KEY]: JSON.stringify({ hour24Clock: true }) });
    expect(getSettings(storage)).toEqual(DEFAULT_SETTINGS);
    expect(storage.data.get(SETTINGS_KEY)).toBe(stored);
    // A current record, even a corrupt one, means no migration.
    expect(storage.data.has(LEGACY_SETTINGS_KEY)).toBe(true);
  });

  it('migrates a legacy record: renames, drops unknown members, moves the key', () => {
    const storage = memoryStorage({ [LEGACY_SETTINGS_KEY]: JSON.stringify({ isNotificationSounds: false, someOldThing: 1 }) });
    const settings = getSettings(storage);
    expect(settings.notificationSounds).toBe(false);
    expect(JSON.parse(storage.data.get(SETTINGS_KEY)!)).toEqual({ notificationSounds: false });
    expect(storage.data.has(LEGACY_SETTINGS_KEY)).toBe(false);
  });

  it('maps every legacy name', () => {
    const legacy = {
      memberSortFilterIndex: 2,
      hideMembershipEvents: true,
      hideNickAvatarEvents: false,
      legacyUsernameColor: true,
      isNotificationSounds: false,
      hour24Clock: true,
      dateFormatString: 'YYYY-MM-DD',
      themeMode: 'system',
    };
    const storage = memoryStorage({ [LEGACY_SETTINGS_KEY]: JSON.stringify(legacy) });
    getSettings(storage);
    expect(JSON.parse(storage.data.get(SETTINGS_KEY)!)).toEqual({
      memberSortIndex: 2,
      hideMembershipUpdates: true,
      hideProfileUpdates: false,
      classicUsernameColors: true,
      notificationSounds: false,
      use24HourClock: true,
      dateFormat: 'YYYY-MM-DD',
      themeMode: 'system',
    });
  });

  it('deletes a corrupt legacy record', () => {
    const storage = memoryStorage({ [LEGACY_SETTINGS_KEY]: '{oops' });
    expect(getSettings(storage)).toEqual(DEFAULT_SETTINGS);
    expect(storage.data.size).toBe(0);
  });

  it('setSettings stores the whole record', () => {
    const storage = memoryStorage();
    setSettings({ ...DEFAULT_SETTINGS, sendOnEnter: false }, storage);
    expect(getSettings(storage).sendOnEnter).toBe(false);
  });
});

describe('theme selection', () => {
  it.each([
    ['dark', false, DARK_THEME],
    ['light', false, LIGHT_THEME],
    ['system', true, LIGHT_THEME],
    ['system', false, DARK_THEME],
    ['bogus', true, DARK_THEME],
    [undefined, true, DARK_THEME],
  ] as const)('%s (system light: %s)', (mode, systemLight, theme) => {
    expect(themeFor(mode, systemLight)).toBe(theme);
  });

  it('resets the body classes and applies the monochrome filter', () => {
    expect(bodyAppearance(['veyra-ui'], LIGHT_THEME, { monochromeMode: true })).toEqual({
      classNames: ['veyra-ui', 'veyra-theme-light', 'light', 'code-theme-light'],
      filter: 'grayscale(100%)',
    });
    expect(bodyAppearance(['veyra-ui'], DARK_THEME, null).filter).toBe('');
  });
});
