// A lazily loaded bundle that fails to load usually means a new deployment
// replaced the files this page was built against: one reload picks up the
// new ones. A second failure right after that reload is left to surface.

export const PRELOAD_RELOADED_KEY = 'veyra_web_preload_reloaded';

/**
 * The marker of our own reload survives the load that follows it for this
 * long, so a bundle that is really gone cannot make the page reload forever.
 */
export const RELOAD_MARKER_TTL_MS = 30_000;

export interface PreloadGuardEnv {
  storage: Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;
  now: () => number;
  reload: () => void;
}

/** Handles one failed bundle load; true when it reloads the page. */
export function handlePreloadError(env: PreloadGuardEnv, event: { preventDefault(): void }): boolean {
  if (env.storage.getItem(PRELOAD_RELOADED_KEY) !== null) return false;
  env.storage.setItem(PRELOAD_RELOADED_KEY, String(env.now()));
  event.preventDefault();
  env.reload();
  return true;
}

/** On page load: forget an old marker, keep the one our reload just set. */
export function handlePageLoad(env: PreloadGuardEnv): void {
  const stored = env.storage.getItem(PRELOAD_RELOADED_KEY);
  if (stored === null) return;
  const at = Number(stored);
  if (Number.isFinite(at) && env.now() - at >= 0 && env.now() - at < RELOAD_MARKER_TTL_MS) return;
  env.storage.removeItem(PRELOAD_RELOADED_KEY);
}

export function installPreloadErrorGuard(): void {
  let storage: Storage;
  try {
    storage = sessionStorage;
  } catch {
    return; // without per-window storage a reload could not be limited to one
  }
  const env: PreloadGuardEnv = { storage, now: Date.now, reload: () => window.location.reload() };
  window.addEventListener('vite:preloadError', (event) => handlePreloadError(env, event));
  if (document.readyState === 'complete') handlePageLoad(env);
  else window.addEventListener('load', () => handlePageLoad(env), { once: true });
}
