import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { SIGNED_OUT_EXTRA_KEYS, SIGNED_OUT_SECTIONS } from './sections';
import { veyraTextsPlugin } from './textsPlugin';

const dir = mkdtempSync(join(tmpdir(), 'veyra-texts-'));
const catalogue = join(dir, 'en.json');
writeFileSync(catalogue, JSON.stringify({ auth: { sign_in: 'Sign In' }, common: { close: 'Close' }, room: { title: 'Room' } }));

function load(single: boolean, id: string, file = catalogue): unknown {
  const plugin = veyraTextsPlugin({ catalogue: file, single });
  const ctx = { addWatchFile() {} };
  const resolved = (plugin.resolveId as unknown as (id: string) => string | null)(id);
  const code = (plugin.load as unknown as (this: typeof ctx, id: string) => string | null).call(ctx, resolved!);
  return JSON.parse(code!.replace(/^export default /, '').replace(/;$/, ''));
}

describe('texts plugin', () => {
  it('keeps the messenger sections out of the signed-out module', () => {
    expect(SIGNED_OUT_SECTIONS).toContain('auth');
    expect(load(false, 'virtual:veyra-texts/signed-out')).toEqual({ auth: { sign_in: 'Sign In' }, common: { close: 'Close' } });
    expect(load(false, 'virtual:veyra-texts/messenger')).toEqual({ room: { title: 'Room' } });
  });

  it('puts everything in one module for unit tests', () => {
    expect(Object.keys(load(true, 'virtual:veyra-texts/signed-out') as object)).toEqual(['auth', 'common', 'room']);
    expect(load(true, 'virtual:veyra-texts/messenger')).toEqual({});
  });

  it('also gives the signed-out module the few messenger texts the start-up screen draws, and only those', () => {
    // Each exists in the real catalogue (a renamed text would silently show its key).
    const real = JSON.parse(readFileSync(new URL('../../../../locales/en.json', import.meta.url), 'utf8')) as Record<string, Record<string, unknown>>;
    for (const key of SIGNED_OUT_EXTRA_KEYS) expect(typeof real[key.split('.')[0]]?.[key.split('.')[1]], key).toBe('string');
    const withNav = join(dir, 'with-nav.json');
    writeFileSync(withNav, JSON.stringify({ common: { close: 'Close' }, chats: { title: 'Chats', search: 'Search', leave: 'Leave' }, timeline: { today: 'Today' } }));
    expect(load(false, 'virtual:veyra-texts/signed-out', withNav)).toEqual({ common: { close: 'Close' }, chats: { title: 'Chats', search: 'Search' } });
    expect(load(false, 'virtual:veyra-texts/messenger', withNav)).toEqual({ chats: { title: 'Chats', search: 'Search', leave: 'Leave' }, timeline: { today: 'Today' } });
  });
});
