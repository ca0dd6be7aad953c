// Is this page running inside the Veyra desktop shell?

/** URL scheme the desktop shell serves its embedded pages from. */
export const SHELL_PROTOCOL = 'veyra:';
/** Host name a shell without custom-scheme support serves pages from. */
export const SHELL_HOST = 'veyra.localhost';
/** Class the shell may put on the document element. */
export const NATIVE_SHELL_CLASS = 'veyra-native-shell';

export function isShellRuntime(): boolean {
  if (typeof window === 'undefined') return false;
  // The shell injects its bridge before any page script runs.
  if ((window as unknown as Record<string, unknown>).__VEYRA_IPC__ != null) return true;
  const { protocol, hostname } = window.location;
  return protocol === SHELL_PROTOCOL || hostname === SHELL_HOST;
}

export function hasNativeShellClass(): boolean {
  return typeof document !== 'undefined' && document.documentElement.classList.contains(NATIVE_SHELL_CLASS);
}
