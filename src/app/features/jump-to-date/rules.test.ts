import { describe, expect, it } from 'vitest';
import { jumpOutcome, jumpTargetTimestamp, parseDateInput, dateInputValue } from './rules';

const local = (y: number, m: number, d: number, h = 0, min = 0) => new Date(y, m - 1, d, h, min);

describe('jump targets at local midnight', () => {
  it.each([
    ['last week', 'lastWeek', local(2026, 12, 15, 14, 30), local(2026, 12, 8)],
    ['last week across a month', 'lastWeek', local(2026, 3, 3, 9), local(2026, 2, 24)],
    ['last month on the 31st', 'lastMonth', local(2026, 3, 31, 23, 59), local(2026, 2, 1)],
    ['last month in January', 'lastMonth', local(2026, 1, 10), local(2025, 12, 1)],
  ] as const)('%s', (_name, choice, now, expected) => {
    expect(jumpTargetTimestamp(choice, now)).toBe(expected.getTime());
  });

  it('the beginning is 0', () => {
    expect(jumpTargetTimestamp('beginning', local(2026, 12, 15))).toBe(0);
  });

  it.each([
    ['2026-12-15', local(2026, 12, 15).getTime()],
    ['2024-02-29', local(2024, 2, 29).getTime()],
    ['2026-02-30', null],
    ['2026-13-01', null],
    ['', null],
    ['15.12.2026', null],
  ])('date field %j', (value, expected) => {
    expect(parseDateInput(value)).toBe(expected);
  });

  it('writes today as the date field does', () => {
    expect(dateInputValue(local(2026, 1, 5, 23))).toBe('2026-01-05');
  });
});

describe('the lookup answer', () => {
  it.each([
    ['an event', { event_id: '$first' }, undefined, { kind: 'jump', eventId: '$first' }],
    ['no event in the answer', {}, undefined, { kind: 'none' }],
    ['an id that is not an event id', { event_id: 42 }, undefined, { kind: 'none' }],
    ['a 404', undefined, new Error('MatrixError: [404] Unable to find event'), { kind: 'none' }],
    ['M_NOT_FOUND', undefined, Object.assign(new Error('nothing'), { errcode: 'M_NOT_FOUND' }), { kind: 'none' }],
    ['a server failure', undefined, Object.assign(new Error('[500] Internal'), { httpStatus: 500 }), { kind: 'failed' }],
    ['a network failure', undefined, new TypeError('fetch failed'), { kind: 'failed' }],
  ])('%s', (_name, result, error, expected) => {
    expect(jumpOutcome(result, error)).toEqual(expected);
  });
});
