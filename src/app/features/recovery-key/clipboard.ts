// How the recovery-key screens copy a key. The messenger hands in the
// application's copy helper (which falls back to the legacy copy command);
// until then the clipboard interface alone is used.
export type CopyText = (text: string) => Promise<boolean>;

let copy: CopyText = async (text) => {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
};

export function setRecoveryKeyCopy(fn: CopyText): void {
  copy = fn;
}

export function copyRecoveryKey(text: string): Promise<boolean> {
  return copy(text);
}
