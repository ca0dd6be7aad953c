// The recovery key dialog's state. The messenger owns one dialog, so it
// survives room changes; the settings and the chat area's forgotten-key link
// open it from anywhere.
import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';
import type { UIAAction } from '../uia';

export type RecoveryKeyMode = 'reset' | 'uia' | 'newKey';

export interface RecoveryKeyDialogState {
  open: boolean;
  mode: RecoveryKeyMode;
  busy: boolean;
  /** Set when the last run failed. */
  error: string | null;
  /** The branded new key, once made. */
  newKey: string | null;
  /** Opened straight for a new key (the only way today). */
  openedDirectly: boolean;
  /** The authentication the server asked for, while pending. */
  action: UIAAction<unknown> | null;
}

export const RECOVERY_KEY_DIALOG_DEFAULTS: RecoveryKeyDialogState = {
  open: false,
  mode: 'reset',
  busy: false,
  error: null,
  newKey: null,
  openedDirectly: false,
  action: null,
};

export const recoveryKeyDialog = createStore<RecoveryKeyDialogState>()(() => ({ ...RECOVERY_KEY_DIALOG_DEFAULTS }));

/** Opens the dialog for a new key, from its first step. */
export function handleChangeRecoveryKey(): void {
  recoveryKeyDialog.setState({ ...RECOVERY_KEY_DIALOG_DEFAULTS, open: true, openedDirectly: true });
}

/** Closes the dialog, unless it is busy. Returns whether it closed. */
export function closeRecoveryKeyDialog(): boolean {
  if (recoveryKeyDialog.getState().busy) return false;
  recoveryKeyDialog.setState({ ...RECOVERY_KEY_DIALOG_DEFAULTS });
  return true;
}

export function useRecoveryKeyDialog<T>(select: (s: RecoveryKeyDialogState) => T): T {
  return useStore(recoveryKeyDialog, select);
}
