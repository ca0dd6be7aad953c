import { describe, expect, it } from 'vitest';
import en from '../../../../locales/en.json';
import { translate, type Catalogue } from '../../shared/i18n/translate';
import { filterMessagesByQuery } from './search';
import { hasDecryptionErrors } from './decryption';
import { formatDayDivider, formatTime } from './time';
import { getRowKind, layoutTimelineRows } from './timelineLayout';
import { edit, makeEvent, text } from './testing/events';
import { processTimelineEventList } from './timeline';

const t = (key: string, values?: Readonly<Record<string, unknown>>) => translate(en as unknown as Catalogue, key, values);
const at = (y: number, mo: number, d: number, h = 12, mi = 0) => new Date(y, mo, d, h, mi).getTime();

describe('formatTime and day dividers', () => {
  const now = at(2024, 2, 15, 18, 30); // Friday 15 March 2024
  it.each([
    ['today, early', at(2024, 2, 15, 0, 5), '00:05'],
    ['today', at(2024, 2, 15, 9, 7), '09:07'],
    ['yesterday late', at(2024, 2, 14, 23, 59), 'Yesterday'],
    ['three days ago', at(2024, 2, 12, 8), 'Tue'],
    ['six days ago, later hour', at(2024, 2, 9, 19), 'Sat'],
    ['seven days ago', at(2024, 2, 8, 10), '8 Mar'],
    ['last year', at(2023, 11, 24, 10), '24 Dec'],
  ])('%s', (_name, ts, label) => {
    expect(formatTime(ts, t, now)).toBe(label);
  });

  it.each([
    [at(2024, 2, 15, 1), 'Today'],
    [at(2024, 2, 14, 1), 'Yesterday'],
    [at(2024, 2, 5, 1), '5 March'],
  ])('divider %#', (ts, label) => {
    expect(formatDayDivider(ts, t, now)).toBe(label);
  });
});

describe('layoutTimelineRows', () => {
  const alice = '@alice:example.org';
  const bob = '@bob:example.org';
  it('groups bubbles by sender within a minute and puts dividers between days, only before bubbles', () => {
    const rows = [
      text('a1', { sender: alice, ts: at(2024, 2, 14, 23, 58) }),
      text('a2', { sender: alice, ts: at(2024, 2, 14, 23, 59) }), // same sender, within 60 s
      text('b1', { sender: bob, ts: at(2024, 2, 14, 23, 59) }), // other sender
      makeEvent('m.room.member', { membership: 'join' }, { sender: bob, stateKey: bob, ts: at(2024, 2, 14, 23, 59) + 30_000 }),
      text('b2', { sender: bob, ts: at(2024, 2, 15, 0, 2) }), // after a system row
      text('b3', { sender: bob, ts: at(2024, 2, 15, 0, 3, ) + 1 }), // 60,001 ms later
      makeEvent('org.matrix.msc3381.poll.start', { body: 'q' }, { sender: bob, ts: at(2024, 2, 15, 0, 3) + 2 }),
      makeEvent('m.room.message', { msgtype: 'm.key.verification.request', body: 'v' }, { sender: bob, ts: at(2024, 2, 15, 0, 4) }),
      makeEvent('m.call.invite', { call_id: 'c' }, { sender: bob, ts: at(2024, 2, 16, 0, 4) }),
      makeEvent('m.room.message', { msgtype: 'm.notice', body: 'd', 'io.veyra.delete_all_notice': { deleted_count: 2 } }, { ts: at(2024, 2, 16, 0, 5) }),
    ];
    const laid = layoutTimelineRows(rows).map((r) => [r.kind, r.showTail, r.dayDivider]);
    expect(laid).toEqual([
      ['bubble', true, false],
      ['bubble', false, false],
      ['bubble', true, false],
      ['system', false, false],
      ['bubble', true, true],
      ['bubble', true, false],
      ['bubble', false, false],
      ['hidden', false, false],
      ['call', false, false],
      ['system', false, false],
    ]);
  });

  it('never draws a divider next to a missing timestamp', () => {
    const rows = [text('a', { ts: 0 }), text('b', { ts: at(2024, 1, 1) })];
    expect(layoutTimelineRows(rows)[1].dayDivider).toBe(false);
  });

  it('classifies the auto-delete notice as a system row and a plain notice as a bubble', () => {
    expect(getRowKind(makeEvent('m.room.message', { msgtype: 'm.notice', body: 'x', 'io.veyra.auto_delete_notice': { action: 'enabled' } }))).toBe('system');
    expect(getRowKind(makeEvent('m.room.message', { msgtype: 'm.notice', body: 'x' }))).toBe('bubble');
  });
});

describe('filterMessagesByQuery', () => {
  const rows = [
    text('Hello World', { id: '$1' }),
    makeEvent('m.room.member', { membership: 'join' }, { id: '$2', stateKey: '@a:b' }),
    text('other', { id: '$3' }),
  ];
  it.each([
    ['', ['$1', '$2', '$3']],
    ['   ', ['$1', '$2', '$3']],
    ['world', ['$1']],
    ['O', ['$1', '$3']],
    ['zzz', []],
  ])('"%s"', (query, expected) => {
    expect(filterMessagesByQuery(rows, query).map((e) => e.getId())).toEqual(expected);
  });

  it('finds an edited message by the text it shows', () => {
    const events = [text('typo', { id: '$m' }), edit('$m', 'corrected')];
    const snap = processTimelineEventList(events);
    expect(filterMessagesByQuery(snap.messages, 'corrected', snap.editsMap).map((e) => e.getId())).toEqual(['$m']);
    expect(filterMessagesByQuery(snap.messages, 'typo', snap.editsMap)).toEqual([]);
  });
});

describe('hasDecryptionErrors', () => {
  const ok = text('fine');
  it.each([
    ['bad encrypted msgtype', true, [ok, makeEvent('m.room.message', { msgtype: 'm.bad.encrypted', body: 'x' })], true],
    ['body saying so', true, [makeEvent('m.room.message', { msgtype: 'm.text', body: '** Unable to decrypt: key withheld **' })], true],
    ['unencrypted room', false, [makeEvent('m.room.message', { msgtype: 'm.bad.encrypted', body: 'x' })], false],
    ['no rows', true, [], false],
    ['all fine', true, [ok], false],
  ])('%s', (_name, encrypted, rows, expected) => {
    expect(hasDecryptionErrors(encrypted, rows)).toBe(expected);
  });
});
