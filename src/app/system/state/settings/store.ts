// The observable settings store: one record per page.
import { useCallback } from 'react';
import { create } from 'zustand';
import { DEFAULT_SETTINGS, getSettings, setSettings, type Settings } from './settings';

interface SettingsState {
  settings: Settings;
  /** Stores the record, then publishes it (a failed write changes nothing). */
  update: (settings: Settings) => void;
}

function initialSettings(): Settings {
  try {
    return getSettings();
  } catch {
    return { ...DEFAULT_SETTINGS }; // storage disabled by the browser
  }
}

export const useSettingsStore = create<SettingsState>()((set) => ({
  settings: initialSettings(),
  update: (settings) => {
    setSettings(settings);
    set({ settings });
  },
}));

export type SettingUpdate<K extends keyof Settings> = Settings[K] | ((current: Settings[K]) => Settings[K]);

/** One field of the settings record and a setter for it. */
export function useSetting<K extends keyof Settings>(field: K): [Settings[K], (value: SettingUpdate<K>) => void] {
  const value = useSettingsStore((state) => state.settings[field]);
  const setValue = useCallback(
    (next: SettingUpdate<K>) => {
      const { settings, update } = useSettingsStore.getState();
      const resolved =
        typeof next === 'function' ? (next as (current: Settings[K]) => Settings[K])(settings[field]) : next;
      update({ ...settings, [field]: resolved });
    },
    [field],
  );
  return [value, setValue];
}
