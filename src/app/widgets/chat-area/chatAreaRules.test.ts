import { describe, expect, it } from 'vitest';
import {
  NO_INLINE_FORM,
  UTD_NOTE_DISMISSED_PREFIX,
  decryptionBannerKind,
  readNoteDismissed,
  toggleInlineForm,
  writeNoteDismissed,
  type DecryptionBannerFacts,
  type InlineFormState,
} from './chatAreaRules';

const open = (form: InlineFormState['form'], appId: string | null = null, panelId: string | null = null): InlineFormState => ({
  form,
  compactAppId: appId,
  compactPanelId: panelId,
});

describe('toggleInlineForm', () => {
  it.each<[string, InlineFormState, Parameters<typeof toggleInlineForm>[1], { appId: string; panelId: string } | undefined, InlineFormState]>([
    ['opens a form', NO_INLINE_FORM, 'emotion', undefined, open('emotion')],
    ['the same form again closes it', open('poll'), 'poll', undefined, NO_INLINE_FORM],
    ['another form replaces the open one', open('emotion'), 'poll', undefined, open('poll')],
    ['a form forgets the compact panel', open('veyrasysCompact', 'app', 'p'), 'jumpToDate', undefined, open('jumpToDate')],
    ['the compact panel opens with its ids', open('emotion'), 'veyrasysCompact', { appId: 'app', panelId: 'p' }, open('veyrasysCompact', 'app', 'p')],
    ['the same compact panel again closes it', open('veyrasysCompact', 'app', 'p'), 'veyrasysCompact', { appId: 'app', panelId: 'p' }, NO_INLINE_FORM],
    ['another compact panel replaces it', open('veyrasysCompact', 'app', 'p'), 'veyrasysCompact', { appId: 'app', panelId: 'q' }, open('veyrasysCompact', 'app', 'q')],
  ])('%s', (_name, state, form, compact, expected) => {
    expect(toggleInlineForm(state, form, compact)).toEqual(expected);
  });
});

describe('decryptionBannerKind', () => {
  const base: DecryptionBannerFacts = {
    isEncrypted: true,
    showsDecryptionErrors: true,
    recoveryFormOpen: false,
    noteDismissed: false,
    backupKeyOnDevice: false,
    restoreDone: false,
  };
  it.each<[string, Partial<DecryptionBannerFacts>, ReturnType<typeof decryptionBannerKind>]>([
    ['no key here: offer the key', {}, 'banner'],
    ['key here, no restore yet: nothing', { backupKeyOnDevice: true }, null],
    ['key here and restored: the note', { backupKeyOnDevice: true, restoreDone: true }, 'note'],
    ['note dismissed', { backupKeyOnDevice: true, restoreDone: true, noteDismissed: true }, null],
    ['recovery form open', { recoveryFormOpen: true }, null],
    ['unencrypted room', { isEncrypted: false }, null],
    ['no decryption errors', { showsDecryptionErrors: false }, null],
  ])('%s', (_name, facts, kind) => {
    expect(decryptionBannerKind({ ...base, ...facts })).toBe(kind);
  });
});

describe('the note dismissal', () => {
  it('is stored per user and survives a storage that fails', () => {
    const data = new Map<string, string>();
    const storage = { getItem: (k: string) => data.get(k) ?? null, setItem: (k: string, v: string) => void data.set(k, v) };
    expect(readNoteDismissed('@a:hs', storage)).toBe(false);
    writeNoteDismissed('@a:hs', storage);
    expect(data.get(`${UTD_NOTE_DISMISSED_PREFIX}@a:hs`)).toBe('1');
    expect(readNoteDismissed('@a:hs', storage)).toBe(true);
    expect(readNoteDismissed('@b:hs', storage)).toBe(false);

    const broken = { getItem: () => { throw new Error('denied'); }, setItem: () => { throw new Error('full'); } };
    expect(readNoteDismissed('@a:hs', broken)).toBe(false);
    expect(() => writeNoteDismissed('@a:hs', broken)).not.toThrow();
  });
});
