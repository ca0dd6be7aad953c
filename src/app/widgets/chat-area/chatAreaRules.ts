// Rules of the chat area's frame: the one-at-a-time inline forms and when the
// decryption banner (or the note about keys that cannot be restored) shows.

export type ChatInlineForm = 'jumpToDate' | 'poll' | 'emotion' | 'recoveryKey' | 'veyrasysCompact';

export interface InlineFormState {
  form: ChatInlineForm | null;
  /** The compact app panel shown by `veyrasysCompact`. */
  compactAppId: string | null;
  compactPanelId: string | null;
}

export const NO_INLINE_FORM: InlineFormState = Object.freeze({ form: null, compactAppId: null, compactPanelId: null });

/**
 * Asking for a form: the open one closes, another replaces it. Any form but
 * the compact panel forgets the compact panel's ids; the compact panel
 * closes only when asked again for the same app and panel.
 */
export function toggleInlineForm(
  state: InlineFormState,
  form: ChatInlineForm,
  compact?: { appId: string; panelId: string },
): InlineFormState {
  if (form === 'veyrasysCompact') {
    if (!compact) return state;
    const same = state.form === form && state.compactAppId === compact.appId && state.compactPanelId === compact.panelId;
    return same ? NO_INLINE_FORM : { form, compactAppId: compact.appId, compactPanelId: compact.panelId };
  }
  return state.form === form ? NO_INLINE_FORM : { form, compactAppId: null, compactPanelId: null };
}

export interface DecryptionBannerFacts {
  isEncrypted: boolean;
  showsDecryptionErrors: boolean;
  recoveryFormOpen: boolean;
  noteDismissed: boolean;
  backupKeyOnDevice: boolean;
  restoreDone: boolean;
}

/**
 * `banner` offers the recovery key; `note` says that some keys cannot be
 * restored (the key is here and a restore ran); null shows nothing.
 */
export function decryptionBannerKind(f: DecryptionBannerFacts): 'banner' | 'note' | null {
  if (!f.isEncrypted || !f.showsDecryptionErrors || f.recoveryFormOpen || f.noteDismissed) return null;
  if (!f.backupKeyOnDevice) return 'banner';
  return f.restoreDone ? 'note' : null;
}

export const UTD_NOTE_DISMISSED_PREFIX = 'veyra_web_utd_note_dismissed:';

/** Whether the user dismissed the note; a storage that fails to read counts as not dismissed. */
export function readNoteDismissed(userId: string, storage: Pick<Storage, 'getItem'> | undefined = globalThis.localStorage): boolean {
  try {
    return storage?.getItem(UTD_NOTE_DISMISSED_PREFIX + userId) === '1';
  } catch {
    return false;
  }
}

/** Remembers the dismissal for every room of this user; storage failures are ignored. */
export function writeNoteDismissed(userId: string, storage: Pick<Storage, 'setItem'> | undefined = globalThis.localStorage): void {
  try {
    storage?.setItem(UTD_NOTE_DISMISSED_PREFIX + userId, '1');
  } catch {
    // Not remembered; the note shows again next time.
  }
}
