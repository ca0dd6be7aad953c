// Keys of the composer and the edit bar.

export interface ComposerKeyEvent {
  key: string;
  shiftKey: boolean;
  /** True while an input method is composing (the key confirms the composition). */
  isComposing?: boolean;
  /** 229 is what browsers report for keys an input method consumed. */
  keyCode?: number;
}

/** `send`: prevent the line break and send; `default`: let the field handle the key. */
export type ComposerKeyAction = 'send' | 'default';

function isImeKey(e: ComposerKeyEvent): boolean {
  return e.isComposing === true || e.keyCode === 229;
}

/**
 * Enter sends and Shift+Enter breaks the line with `sendOnEnter` on, the
 * other way round with it off. While sending is blocked both only break the
 * line, and a key that confirms an input-method composition never sends.
 */
export function getComposerKeyAction(e: ComposerKeyEvent, settings: { sendOnEnter: boolean; sendBlocked: boolean }): ComposerKeyAction {
  if (e.key !== 'Enter' || settings.sendBlocked || isImeKey(e)) return 'default';
  return e.shiftKey !== settings.sendOnEnter ? 'send' : 'default';
}

export type EditBarKeyAction = 'save' | 'cancel' | 'default';

/** In the edit bar: Enter without Shift saves, Escape cancels, whatever `sendOnEnter` says. */
export function getEditBarKeyAction(e: ComposerKeyEvent): EditBarKeyAction {
  if (isImeKey(e)) return 'default';
  if (e.key === 'Escape') return 'cancel';
  if (e.key === 'Enter' && !e.shiftKey) return 'save';
  return 'default';
}
