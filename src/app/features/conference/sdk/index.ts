// The Veyra SDK's conference session machine, loaded on the first conference.
export { VeyraGroupCallSession, CALL_EVENT_TYPE, MEMBER_EVENT_TYPE, DEFAULT_TIMINGS, devicesForCall } from './groupCallSession';
export type { ActionEnvelope, SessionAction, SessionSnapshot, SessionTimings, DeviceRecord, MemberEntry } from './groupCallSession';
