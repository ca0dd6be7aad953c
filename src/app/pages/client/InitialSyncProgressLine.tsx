import { useStore } from 'zustand';
import { useTranslation } from '../../shared/i18n';
import { initialSyncProgress, type InitialSyncProgress } from '../../system/client/lifecycle/initialSyncProgress';
import './InitialSyncProgressLine.css';

/** Below this the first sync is quick enough to need no progress. */
export const PROGRESS_SHOWN_FROM_BYTES = 512 * 1024;

/** A size as the progress line shows it: megabytes with one decimal, kilobytes below one. */
export function formatReceived(bytes: number): string {
  if (bytes >= 1024 * 1024) return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
  return `${Math.max(1, Math.round(bytes / 1024))} KB`;
}

/** The text key and values of the progress line, or null while none is shown. */
export function progressLine(p: InitialSyncProgress): { key: string; values: Record<string, string> } | null {
  if (p.phase === 'idle' || p.received < PROGRESS_SHOWN_FROM_BYTES) return null;
  const received = formatReceived(p.received);
  if (p.phase === 'processing') return { key: 'common.initial_sync_processing', values: { received } };
  if (p.total) return { key: 'common.initial_sync_receiving_of', values: { received, total: formatReceived(p.total) } };
  return { key: 'common.initial_sync_receiving', values: { received } };
}

/** How far the first sync of a large account is, under the splash's message. */
export function InitialSyncProgressLine() {
  const { t } = useTranslation();
  const line = progressLine(useStore(initialSyncProgress));
  if (!line) return null;
  return (
    <p className="vy-splash__progress" data-testid="initial-sync-progress">
      {t(line.key, line.values)}
    </p>
  );
}
