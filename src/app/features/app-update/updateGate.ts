// The update gate: one pending update for the whole page, checked at start
// and every 30 minutes, and its installation (once at a time).
import { createStore } from 'zustand/vanilla';
import { createLogger } from '../../system/observability/logger';
import { checkForAppUpdate, type NativeUpdateResult, type UpdateEnv } from './inspect';
import { NO_PROGRESS, nextProgress, type DownloadProgress } from './rules';

const log = createLogger('UpdateGate');

type Available = Extract<NativeUpdateResult, { status: 'available' }>;

export interface UpdateGateState {
  pending: Available | null;
  busy: boolean;
  progress: DownloadProgress;
  /** The last installation's failure, shown next to the button. */
  error: string | null;
}

export function createUpdateGate(check: (env?: UpdateEnv) => Promise<NativeUpdateResult> = checkForAppUpdate) {
  const store = createStore<UpdateGateState>()(() => ({ pending: null, busy: false, progress: NO_PROGRESS, error: null }));
  let generation = 0;

  return {
    store,
    /** Runs one check; "available" keeps the result, anything else clears it, a failure changes nothing. */
    async check(): Promise<NativeUpdateResult['status'] | 'failed'> {
      const mine = ++generation;
      try {
        const result = await check();
        // An older check finishing late must not undo a newer one.
        if (mine !== generation) return result.status;
        if (store.getState().busy) return result.status;
        store.setState({ pending: result.status === 'available' ? result : null, error: null });
        return result.status;
      } catch (error) {
        log.warn('Update check failed:', error);
        return 'failed';
      }
    },
    /** Installs the pending update; a second press while one runs does nothing. */
    async install(): Promise<void> {
      const { pending, busy } = store.getState();
      if (!pending || busy) return;
      store.setState({ busy: true, error: null, progress: NO_PROGRESS });
      try {
        await pending.install((message) => store.setState((s) => ({ progress: nextProgress(s.progress, message) })));
      } catch (error) {
        log.warn('Installing the update failed:', error);
        store.setState({ error: error instanceof Error && error.message ? error.message : String(error || '') });
      } finally {
        store.setState({ busy: false });
      }
    },
  };
}

export type UpdateGate = ReturnType<typeof createUpdateGate>;

/** The page's gate. */
export const updateGate = createUpdateGate();
