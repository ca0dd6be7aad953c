// The device setting "sliding sync" and what this device learnt about the
// homeserver's answer to it. Read once per start: a change applies at the
// next start. Logging out clears it with the rest of the page's storage.
import { useSyncExternalStore } from 'react';
import { pageStorage } from '../../../shared/utils/pageStorage';

export const SLIDING_SYNC_SETTING_KEY = 'veyra_sliding_sync';

export interface SlidingSyncSetting {
  enabled: boolean;
  /** The homeserver (base URL) that answered the sliding request as unknown, if any. */
  refusedBy: string | null;
}

export const DEFAULT_SLIDING_SYNC_SETTING: Readonly<SlidingSyncSetting> = Object.freeze({ enabled: false, refusedBy: null });

type KeyValueStorage = Pick<Storage, 'getItem' | 'setItem'>;

/** The stored setting; anything unreadable or malformed reads as the default (off). */
export function parseSlidingSyncSetting(raw: string | null): SlidingSyncSetting {
  if (!raw) return { ...DEFAULT_SLIDING_SYNC_SETTING };
  try {
    const value = JSON.parse(raw) as { enabled?: unknown; refusedBy?: unknown } | null;
    if (!value || typeof value !== 'object') return { ...DEFAULT_SLIDING_SYNC_SETTING };
    return { enabled: value.enabled === true, refusedBy: typeof value.refusedBy === 'string' ? value.refusedBy : null };
  } catch {
    return { ...DEFAULT_SLIDING_SYNC_SETTING };
  }
}

export function readSlidingSyncSetting(storage: KeyValueStorage | null = pageStorage()): SlidingSyncSetting {
  try {
    return parseSlidingSyncSetting(storage?.getItem(SLIDING_SYNC_SETTING_KEY) ?? null);
  } catch {
    return { ...DEFAULT_SLIDING_SYNC_SETTING };
  }
}

let enabledAtStart = false;

/** Kept by the client's start: the value the running sync was chosen with. */
export function noteSettingAtStart(enabled: boolean): void {
  enabledAtStart = enabled;
}

/** Whether the setting was on when this page's client started: a change applies at the next start. */
export function slidingSyncEnabledAtStart(): boolean {
  return enabledAtStart;
}

const listeners = new Set<() => void>();

function write(setting: SlidingSyncSetting, storage: KeyValueStorage | null): void {
  try {
    storage?.setItem(SLIDING_SYNC_SETTING_KEY, JSON.stringify(setting));
  } catch {
    // Storage refused: the setting stays as it was.
  }
  for (const listener of listeners) listener();
}

/** Switching it on forgets an earlier refusal: the server may serve it by now. */
export function setSlidingSyncEnabled(enabled: boolean, storage: KeyValueStorage | null = pageStorage()): void {
  const current = readSlidingSyncSetting(storage);
  write({ enabled, refusedBy: enabled ? null : current.refusedBy }, storage);
}

/** Notes that `baseUrl` does not serve sliding sync, so the next starts go the classic way from the start (with its cache). */
export function recordSlidingSyncRefused(baseUrl: string, storage: KeyValueStorage | null = pageStorage()): void {
  const current = readSlidingSyncSetting(storage);
  if (current.refusedBy === baseUrl) return;
  write({ ...current, refusedBy: baseUrl }, storage);
}

export function isRefusedBy(setting: SlidingSyncSetting, baseUrl: string): boolean {
  return setting.refusedBy !== null && setting.refusedBy === baseUrl;
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

const enabledNow = () => readSlidingSyncSetting().enabled;

/** The stored value of the switch, for the settings screen. */
export function useSlidingSyncEnabled(): [boolean, (on: boolean) => void] {
  const enabled = useSyncExternalStore(subscribe, enabledNow, () => false);
  return [enabled, setSlidingSyncEnabled];
}
