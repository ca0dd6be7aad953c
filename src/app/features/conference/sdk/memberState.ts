// The MSC3401 member state as both the session machine and the room's
// conference view read it. Kept apart from the machine so that reading a
// room's conference does not load the machine itself.
export const CALL_EVENT_TYPE = 'org.matrix.msc3401.call';
export const MEMBER_EVENT_TYPE = 'org.matrix.msc3401.call.member';

/** At most this many device records are read from one member event. */
const MAX_DEVICES_PER_EVENT = 64;

export interface DeviceRecord {
  device_id: string;
  session_id: string;
  expires_ts: number;
  feeds: unknown[];
}

/** The device records of `content` for conference `groupCallId`, well-formed ones only. */
export function devicesForCall(content: Record<string, unknown>, groupCallId: string): DeviceRecord[] {
  const calls = content['m.calls'];
  if (!Array.isArray(calls)) return [];
  const out: DeviceRecord[] = [];
  for (const call of calls) {
    if (!call || typeof call !== 'object' || (call as Record<string, unknown>)['m.call_id'] !== groupCallId) continue;
    const devices = (call as Record<string, unknown>)['m.devices'];
    if (!Array.isArray(devices)) continue;
    for (const d of devices) {
      if (out.length >= MAX_DEVICES_PER_EVENT) return out;
      if (!d || typeof d !== 'object') continue;
      const r = d as Record<string, unknown>;
      if (typeof r.device_id !== 'string' || typeof r.session_id !== 'string' || typeof r.expires_ts !== 'number' || !Number.isFinite(r.expires_ts)) continue;
      out.push({ device_id: r.device_id, session_id: r.session_id, expires_ts: r.expires_ts, feeds: Array.isArray(r.feeds) ? r.feeds : [] });
    }
  }
  return out;
}

