import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { buildAuthDict, deviceKind, lastSeenText, logoutFailure, normalizeDeviceName, orderDevices, othersInitiallyOpen, parseDevices, selectAllOthers, toggleSelected } from './rules';

const devices = [
  { device_id: 'OLD', display_name: 'Old laptop', last_seen_ts: 1_000 },
  { device_id: 'NEVER', display_name: 'Never used' },
  { device_id: 'ME', display_name: 'This browser', last_seen_ts: 5_000 },
  { device_id: 'NEW', display_name: 'Phone', last_seen_ts: 9_000 },
  { device_id: 'TIE', display_name: 'Another', last_seen_ts: 1_000 },
];

describe('device list', () => {
  it('puts the current device apart and the others by last use, never used last', () => {
    const { current, others } = orderDevices(devices, 'ME');
    expect(current?.device_id).toBe('ME');
    expect(others.map((d) => d.device_id)).toEqual(['NEW', 'TIE', 'OLD', 'NEVER']);
  });

  it('"Select All" selects every other device and never the current one', () => {
    expect([...selectAllOthers(devices, 'ME')].sort()).toEqual(['NEVER', 'NEW', 'OLD', 'TIE']);
    expect(toggleSelected(new Set(), 'ME', 'ME').size).toBe(0);
    expect([...toggleSelected(new Set(['OLD']), 'OLD', 'ME')]).toEqual([]);
    expect([...toggleSelected(new Set(), 'NEW', 'ME')]).toEqual(['NEW']);
  });

  it.each([
    [5, true],
    [6, false],
    [0, true],
  ])('with %i other devices the list starts open: %s', (count, open) => {
    expect(othersInitiallyOpen(count)).toBe(open);
  });

  it.each([
    ['My ANDROID phone', false, 'phone'],
    ['Veyra iOS', false, 'phone'],
    ['Mobile web', false, 'phone'],
    ['Desktop', false, 'monitor'],
    [undefined, false, 'monitor'],
    ['Android tablet', true, 'monitor'],
    ['Veyra Mobile', true, 'phone'],
  ] as const)('%s (current: %s) shows a %s', (name, current, kind) => {
    expect(deviceKind(name, current)).toBe(kind);
  });

  it('says when a device was last seen', () => {
    const now = new Date(2026, 11, 15, 18, 30);
    expect(lastSeenText(undefined, now, 'en')).toEqual({ key: 'security.devices_unknown' });
    expect(lastSeenText(new Date(2026, 11, 15, 9, 5).getTime(), now, 'en')).toEqual({ key: 'security.devices_today', values: { time: '09:05' } });
    expect(lastSeenText(new Date(2026, 11, 14, 23, 59).getTime(), now, 'en')).toEqual({ key: 'security.devices_date_time', values: { date: 'Dec 14', time: '23:59' } });
  });

  it('takes only well-formed entries from the server', () => {
    expect(
      parseDevices({
        devices: [
          { device_id: 'A', display_name: 'Laptop', last_seen_ts: 5 },
          { device_id: 'A', display_name: 'duplicate' },
          { device_id: 7 },
          null,
          { device_id: 'B', display_name: '   ', last_seen_ts: 'yesterday' },
        ],
      }),
    ).toEqual([{ device_id: 'A', display_name: 'Laptop', last_seen_ts: 5 }, { device_id: 'B' }]);
    expect(parseDevices({ devices: 'none' })).toEqual([]);
  });

  it('never throws on whatever the server sends', () => {
    fc.assert(fc.property(fc.jsonValue(), (body) => Array.isArray(parseDevices(body)) && Array.isArray(parseDevices({ devices: body }))));
  });
});

describe('renaming a device', () => {
  it.each([
    ['  Work   phone\n', 'Work phone'],
    ['   ', ''],
    ['é'.repeat(150), 'é'.repeat(100)],
    ['🔑'.repeat(101), '🔑'.repeat(100)],
  ])('"%s" becomes "%s"', (typed, saved) => {
    expect(normalizeDeviceName(typed)).toBe(saved);
  });
});

describe('logging devices out', () => {
  it.each([
    ['no authentication needed yet', false, 'pw', 'S', null],
    ['authentication needed, blank password', true, '  ', 'S', null],
    ['authentication needed with a session', true, 'pw', 'S', { type: 'm.login.password', identifier: { type: 'm.id.user', user: '@me:hs' }, password: 'pw', session: 'S' }],
    ['authentication needed without a session', true, 'pw', null, { type: 'm.login.password', identifier: { type: 'm.id.user', user: '@me:hs' }, password: 'pw' }],
  ])('%s', (_name, needsAuth, password, session, dict) => {
    expect(buildAuthDict(needsAuth, password, '@me:hs', session)).toEqual(dict);
  });

  const matrixError = (httpStatus: number, data: Record<string, unknown>) => Object.assign(new Error('request failed'), { httpStatus, errcode: data.errcode, data });
  it.each([
    ['the first challenge asks for the password and shows nothing', matrixError(401, { session: 'S1', flows: [] }), false, { needsAuth: true, session: 'S1', message: null }],
    ['a refused password (401 again)', matrixError(401, { session: 'S2', errcode: 'M_FORBIDDEN', flows: [] }), true, { needsAuth: true, session: 'S2', message: 'incorrect_password' }],
    ['a plain 403', matrixError(403, { errcode: 'M_FORBIDDEN' }), true, { needsAuth: false, session: null, message: 'incorrect_password' }],
    ['anything else', matrixError(500, { errcode: 'M_UNKNOWN' }), true, { needsAuth: false, session: null, message: 'other' }],
    ['not even an error object', 'boom', false, { needsAuth: false, session: null, message: 'other' }],
  ])('%s', (_name, error, entered, outcome) => {
    expect(logoutFailure(error, entered)).toEqual(outcome);
  });
});
