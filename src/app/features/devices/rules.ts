// Rules of the device page and the security summary: the device list's order,
// selection, icons and "last seen" line, the logout authentication, and the
// summary's rows.
import { isRecord } from '../../shared/utils/values';

export interface Device {
  device_id: string;
  display_name?: string;
  last_seen_ts?: number;
}

/** The server's device list, checked entry by entry (anything malformed is left out). */
export function parseDevices(body: unknown): Device[] {
  const list = isRecord(body) && Array.isArray(body.devices) ? body.devices : [];
  const seen = new Set<string>();
  const devices: Device[] = [];
  for (const entry of list) {
    if (!isRecord(entry) || typeof entry.device_id !== 'string' || entry.device_id === '' || seen.has(entry.device_id)) continue;
    seen.add(entry.device_id);
    devices.push({
      device_id: entry.device_id,
      ...(typeof entry.display_name === 'string' && entry.display_name.trim() !== '' ? { display_name: entry.display_name } : {}),
      ...(typeof entry.last_seen_ts === 'number' && Number.isFinite(entry.last_seen_ts) ? { last_seen_ts: entry.last_seen_ts } : {}),
    });
  }
  return devices;
}

export interface DeviceList {
  current: Device | null;
  /** Every other device, most recently seen first (never seen last), then by name and id. */
  others: Device[];
}

export function orderDevices(devices: readonly Device[], currentDeviceId: string | null): DeviceList {
  const current = devices.find((d) => d.device_id === currentDeviceId) ?? null;
  const others = devices
    .filter((d) => d.device_id !== currentDeviceId)
    .sort(
      (a, b) =>
        (b.last_seen_ts ?? -Infinity) - (a.last_seen_ts ?? -Infinity) ||
        (a.display_name ?? '').localeCompare(b.display_name ?? '') ||
        a.device_id.localeCompare(b.device_id),
    );
  return { current, others };
}

/** "Select All": every other device; the current one is never selectable. */
export function selectAllOthers(devices: readonly Device[], currentDeviceId: string | null): Set<string> {
  return new Set(devices.map((d) => d.device_id).filter((id) => id !== currentDeviceId));
}

export function toggleSelected(selected: ReadonlySet<string>, deviceId: string, currentDeviceId: string | null): Set<string> {
  const next = new Set(selected);
  if (deviceId === currentDeviceId) return next;
  if (next.has(deviceId)) next.delete(deviceId);
  else next.add(deviceId);
  return next;
}

/** The other-devices list starts open while it is short. */
export const OTHERS_OPEN_UP_TO = 5;
export function othersInitiallyOpen(count: number): boolean {
  return count <= OTHERS_OPEN_UP_TO;
}

export type DeviceKind = 'phone' | 'monitor';

/** The current device is a phone when its name says "mobile"; another device also for "android" or "ios". */
export function deviceKind(displayName: string | undefined, isCurrent: boolean): DeviceKind {
  const name = (displayName ?? '').toLowerCase();
  const words = isCurrent ? ['mobile'] : ['mobile', 'android', 'ios'];
  return words.some((w) => name.includes(w)) ? 'phone' : 'monitor';
}

export interface TextRef {
  key: string;
  values?: Record<string, string | number>;
}

const twoDigits = (n: number) => String(n).padStart(2, '0');

/** "Unknown", "Today 09:05", or the short month and day with the time. */
export function lastSeenText(ts: number | undefined, now: Date, language: string): TextRef {
  if (ts === undefined) return { key: 'security.devices_unknown' };
  const seen = new Date(ts);
  const time = `${twoDigits(seen.getHours())}:${twoDigits(seen.getMinutes())}`;
  if (seen.getFullYear() === now.getFullYear() && seen.getMonth() === now.getMonth() && seen.getDate() === now.getDate()) {
    return { key: 'security.devices_today', values: { time } };
  }
  const day = new Intl.DateTimeFormat(language, { month: 'short', day: 'numeric' }).format(seen);
  return { key: 'security.devices_date_time', values: { date: day, time } };
}

/** The password stage's dictionary, only when authentication is needed and a password was typed. */
export function buildAuthDict(needsAuth: boolean, password: string, userId: string, session: string | null): Record<string, unknown> | null {
  if (!needsAuth || password.trim() === '') return null;
  return {
    type: 'm.login.password',
    identifier: { type: 'm.id.user', user: userId },
    password,
    ...(session ? { session } : {}),
  };
}

export interface LogoutFailure {
  /** The server asks for the password (again). */
  needsAuth: boolean;
  /** The authentication session to continue, when the server named one. */
  session: string | null;
  /** What to show: "incorrect password", another failure, or nothing (a first challenge). */
  message: 'incorrect_password' | 'other' | null;
}

/** How a failed logout is shown: a 401 asks for the password, a refused password says so. */
export function logoutFailure(error: unknown, passwordEntered: boolean): LogoutFailure {
  const e = (isRecord(error) || error instanceof Error ? error : {}) as { httpStatus?: unknown; errcode?: unknown; data?: unknown };
  const data = isRecord(e.data) ? e.data : {};
  const errcode = typeof e.errcode === 'string' ? e.errcode : typeof data.errcode === 'string' ? data.errcode : undefined;
  if (e.httpStatus === 401) {
    return { needsAuth: true, session: typeof data.session === 'string' ? data.session : null, message: passwordEntered ? 'incorrect_password' : null };
  }
  if (errcode === 'M_FORBIDDEN') return { needsAuth: false, session: null, message: 'incorrect_password' };
  return { needsAuth: false, session: null, message: 'other' };
}

/** The security summary's facts. */
export interface SecurityStatus {
  deviceVerified: boolean;
  /** The cross-signing public keys are on this device. */
  crossSigningReady: boolean;
  secretStorageReady: boolean;
  /** The server reports a key backup. */
  keyBackupEnabled: boolean;
  deviceCount: number;
}

export const SECURITY_STATUS_DEFAULTS: SecurityStatus = {
  deviceVerified: false,
  crossSigningReady: false,
  secretStorageReady: false,
  keyBackupEnabled: false,
  deviceCount: 1,
};

/** Other devices besides this one (the list counts at least this device). */
export function otherDeviceCount(status: SecurityStatus): number {
  return Math.max(1, status.deviceCount) - 1;
}

/** Device names are kept short enough for every list. */
export const MAX_DEVICE_NAME_LENGTH = 100;

/** A new device name: trimmed, inner white space folded, at most the limit. */
export function normalizeDeviceName(name: string): string {
  return [...name.replace(/\s+/g, ' ').trim()].slice(0, MAX_DEVICE_NAME_LENGTH).join('');
}
