// Rules the text catalogue must keep whoever adds texts to it.
import { describe, expect, it } from 'vitest';
import en from './en.json';
import { SIGNED_OUT_SECTIONS } from '../src/app/shared/i18n/sections';

const SECTIONS = [
  'action', 'anon_browser', 'app_update', 'apps', 'appstore', 'archive', 'auth', 'auto_delete', 'calls', 'chat',
  'chat_preview', 'chats', 'common', 'contacts', 'create_room', 'emotion', 'emotions', 'error', 'errors', 'fab',
  'folders', 'groups', 'help', 'invite', 'jump_to_date', 'media', 'message', 'veyrasys', 'myapps', 'mywebapps', 'nav',
  'panels', 'poll', 'profile', 'recovery_key', 'room', 'room_info', 'room_settings', 'search', 'secret_storage',
  'security', 'settings', 'thread', 'timeline', 'user_profile', 'verification', 'webapps',
];

const catalogue = en as unknown as Record<string, unknown>;
const PLURAL = /^(.*)_(zero|one|other)$/;

function pluralGroups(section: Record<string, string>): Map<string, Set<string>> {
  const groups = new Map<string, Set<string>>();
  for (const key of Object.keys(section)) {
    const m = PLURAL.exec(key);
    if (!m) continue;
    if (!groups.has(m[1])) groups.set(m[1], new Set());
    groups.get(m[1])!.add(m[2]);
  }
  return groups;
}

describe('locales/en.json', () => {
  it('has only the known sections, each a flat map of texts', () => {
    expect(SECTIONS).toHaveLength(47);
    for (const name of SIGNED_OUT_SECTIONS) expect(SECTIONS).toContain(name);
    for (const [name, section] of Object.entries(catalogue)) {
      expect(SECTIONS, `unknown section "${name}"`).toContain(name);
      expect(typeof section === 'object' && section !== null && !Array.isArray(section), name).toBe(true);
      for (const [key, text] of Object.entries(section as object)) {
        expect(typeof text, `${name}.${key} must be a string`).toBe('string');
        expect(key.includes('.'), `${name}.${key}: keys cannot contain "."`).toBe(false);
      }
    }
  });

  it('gives every counted key "_one" and "_other", no base key, and inflected forms', () => {
    const problems: string[] = [];
    for (const [name, section] of Object.entries(catalogue as Record<string, Record<string, string>>)) {
      for (const [base, forms] of pluralGroups(section)) {
        if (!forms.has('one') || !forms.has('other')) problems.push(`${name}.${base} lacks _one or _other`);
        if (Object.prototype.hasOwnProperty.call(section, base)) problems.push(`${name}.${base} exists beside its plural forms`);
        if (section[`${base}_one`] !== undefined && section[`${base}_one`] === section[`${base}_other`]) {
          problems.push(`${name}.${base}: _one and _other are the same text`);
        }
      }
    }
    expect(problems).toEqual([]);
  });

  it('writes placeholders as {{name}}', () => {
    const bad: string[] = [];
    for (const [name, section] of Object.entries(catalogue as Record<string, Record<string, string>>)) {
      for (const [key, text] of Object.entries(section)) {
        const stripped = text.replace(/\{\{\s*[\w.-]+\s*\}\}/g, '');
        if (stripped.includes('{{') || stripped.includes('}}')) bad.push(`${name}.${key}`);
      }
    }
    expect(bad).toEqual([]);
  });
});
