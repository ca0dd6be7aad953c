// Setting the auto-delete interval, and the deletion run: messages older
// than the cut-off are redacted one at a time through the paced runner that
// delete-all uses (the page's rate-limit gate, a short gap after each), and
// the live timeline is walked back until no earlier history remains.
import type { MatrixClient, MatrixEvent, Room } from 'matrix-js-sdk';
import { useStore } from 'zustand';
import { createStore } from 'zustand/vanilla';
import { pagePacing, runPacedRedactions, type PacedRedactionDeps } from '../delete-all';
import { AUTO_DELETE_EVENT_TYPE, autoDeleteCandidates, autoDeleteNoticeContent, autoDeleteStateContent, isActiveSetting, passProgress, type AutoDeleteSetting } from './rules';

/** The wait after each redaction. */
export const AUTO_DELETE_GAP_MS = 100;
/** Events asked for per step back through the history. */
export const AUTO_DELETE_PAGE_SIZE = 100;

/**
 * Sends the setting and its notice. The caller checks the permission; a
 * failure of either request is passed on.
 */
export async function setAutoDeleteInterval(client: MatrixClient, roomId: string, seconds: number, now = Date.now()): Promise<AutoDeleteSetting> {
  const userId = client.getUserId();
  if (!userId) throw new Error('No user');
  const content = autoDeleteStateContent(seconds, userId, now);
  try {
    await client.sendStateEvent(roomId, AUTO_DELETE_EVENT_TYPE as never, content as never, '');
    await client.sendEvent(roomId, 'm.room.message' as never, autoDeleteNoticeContent(seconds) as never);
  } catch (error) {
    console.error('Failed to set auto-delete settings:', error);
    throw error;
  }
  return { enabled: seconds > 0, maxAge: seconds, enabledBy: userId, enabledAt: now };
}

export interface DeletionRunDeps extends PacedRedactionDeps {
  /** The room's live timeline as it is now. */
  events(): readonly MatrixEvent[];
  /** One step back through the history; false when there is nothing earlier. */
  paginateBack(): Promise<boolean>;
  now(): number;
}

/**
 * Redacts every message older than `maxAge` seconds, walking back through the
 * whole history; returns how many were deleted. A failed redaction is
 * skipped; a failed step back ends the walk.
 */
export async function runAutoDeletion(deps: DeletionRunDeps, maxAgeSeconds: number, onProgress: (percent: number) => void = () => {}, signal?: AbortSignal): Promise<number> {
  const cutoff = deps.now() - maxAgeSeconds * 1000;
  const attempted = new Set<string>();
  let deleted = 0;
  let historyLeft = true;
  for (;;) {
    if (signal?.aborted) break;
    const ids = autoDeleteCandidates(deps.events(), cutoff, attempted);
    for (const id of ids) attempted.add(id);
    if (ids.length > 0) {
      onProgress(0);
      const result = await runPacedRedactions(ids, deps, {
        baseDelayMs: AUTO_DELETE_GAP_MS,
        signal,
        logPrefix: '[AutoDelete]',
        onEvent: (step) => onProgress(passProgress(step.deleted, ids.length)),
      });
      deleted += result.deleted;
      if (result.aborted) break;
    }
    // The last step back still brought events: they were handled by the pass above.
    if (!historyLeft) break;
    try {
      historyLeft = await deps.paginateBack();
    } catch (error) {
      console.warn('[AutoDelete] Could not load earlier messages:', error);
      break;
    }
  }
  onProgress(100);
  return deleted;
}

/** The run's dependencies for a room of the page's client. */
export function roomDeletionDeps(client: MatrixClient, room: Room): DeletionRunDeps {
  return {
    ...pagePacing(),
    // The wait after each event is the runner's gap; the first one goes at once.
    redact: (eventId) => client.redactEvent(room.roomId, eventId),
    events: () => room.getLiveTimeline().getEvents(),
    paginateBack: () => client.paginateEventTimeline(room.getLiveTimeline(), { backwards: true, limit: AUTO_DELETE_PAGE_SIZE }),
    now: () => Date.now(),
  };
}

// ---------------------------------------------------------------------------
// Runs of the page, one per room, so the panel shows a run that goes on after it was closed

export interface DeletionRunState {
  progress: number;
  running: boolean;
  /** Deleted by the last finished run. */
  deleted?: number;
  failed?: boolean;
}

export const deletionRuns = createStore<Record<string, DeletionRunState>>()(() => ({}));

export function useDeletionRun(roomId: string): DeletionRunState | undefined {
  return useStore(deletionRuns, (runs) => runs[roomId]);
}

/**
 * Starts a run for the room unless one is going on or there is nothing to
 * run. The caller checks the permission. Resolves with the number deleted
 * (null when refused); an unexpected failure is logged and marks the run failed.
 */
export async function startAutoDeletion(client: MatrixClient, room: Room, setting: AutoDeleteSetting | null, deps = roomDeletionDeps(client, room)): Promise<number | null> {
  const roomId = room.roomId;
  if (!isActiveSetting(setting) || deletionRuns.getState()[roomId]?.running) return null;
  const put = (state: DeletionRunState) => deletionRuns.setState({ [roomId]: state });
  put({ progress: 0, running: true });
  try {
    const deleted = await runAutoDeletion(deps, setting.maxAge, (progress) => put({ progress, running: true }));
    put({ progress: 0, running: false, deleted });
    return deleted;
  } catch (error) {
    console.error('Auto-delete run failed:', error);
    put({ progress: 0, running: false, failed: true });
    return null;
  }
}
