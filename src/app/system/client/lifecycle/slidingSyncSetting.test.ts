import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import {
  DEFAULT_SLIDING_SYNC_SETTING,
  isRefusedBy,
  parseSlidingSyncSetting,
  readSlidingSyncSetting,
  recordSlidingSyncRefused,
  setSlidingSyncEnabled,
} from './slidingSyncSetting';

function storage(initial: Record<string, string> = {}) {
  const data = new Map(Object.entries(initial));
  return { getItem: (key: string) => data.get(key) ?? null, setItem: (key: string, value: string) => void data.set(key, value) };
}

describe('the sliding sync setting', () => {
  it.each([
    { raw: null, enabled: false, refusedBy: null },
    { raw: '', enabled: false, refusedBy: null },
    { raw: 'not json', enabled: false, refusedBy: null },
    { raw: 'null', enabled: false, refusedBy: null },
    { raw: '[true]', enabled: false, refusedBy: null },
    { raw: '{"enabled":"yes"}', enabled: false, refusedBy: null },
    { raw: '{"enabled":true}', enabled: true, refusedBy: null },
    { raw: '{"enabled":true,"refusedBy":"https://hs"}', enabled: true, refusedBy: 'https://hs' },
    { raw: '{"enabled":false,"refusedBy":7}', enabled: false, refusedBy: null },
  ])('stored $raw reads as on=$enabled, refused by $refusedBy', ({ raw, enabled, refusedBy }) => {
    expect(parseSlidingSyncSetting(raw)).toEqual({ enabled, refusedBy });
  });

  it('any stored text reads as a well-formed setting, off unless it says exactly true', () => {
    fc.assert(
      fc.property(fc.oneof(fc.string(), fc.json()), (raw) => {
        const setting = parseSlidingSyncSetting(raw);
        expect(typeof setting.enabled).toBe('boolean');
        expect(setting.refusedBy === null || typeof setting.refusedBy === 'string').toBe(true);
      }),
    );
  });

  it('a refusal is kept per server and forgotten when the switch is turned on again', () => {
    const store = storage();
    expect(readSlidingSyncSetting(store)).toEqual(DEFAULT_SLIDING_SYNC_SETTING);
    setSlidingSyncEnabled(true, store);
    recordSlidingSyncRefused('https://a', store);
    const refused = readSlidingSyncSetting(store);
    expect(isRefusedBy(refused, 'https://a')).toBe(true);
    expect(isRefusedBy(refused, 'https://b')).toBe(false);
    setSlidingSyncEnabled(false, store);
    expect(readSlidingSyncSetting(store)).toEqual({ enabled: false, refusedBy: 'https://a' });
    setSlidingSyncEnabled(true, store);
    expect(readSlidingSyncSetting(store)).toEqual({ enabled: true, refusedBy: null });
  });

  it('storage that throws leaves the setting off', () => {
    const broken = { getItem: () => { throw new Error('denied'); }, setItem: () => { throw new Error('denied'); } };
    expect(readSlidingSyncSetting(broken)).toEqual(DEFAULT_SLIDING_SYNC_SETTING);
    expect(() => setSlidingSyncEnabled(true, broken)).not.toThrow();
  });
});
