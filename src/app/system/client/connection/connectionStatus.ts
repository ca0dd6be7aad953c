// What the sync loop's state says about the connection to the homeserver, for
// the messenger's connection notice and for the composer's send rule.
import { SyncState } from 'matrix-js-sdk';

/**
 * online: syncing (or catching up after a loss);
 * offline: the server cannot be reached;
 * server-error: it answers, with errors (5xx);
 * rate-limited: it asked the client to wait (429).
 */
export type ConnectionStatus = 'online' | 'offline' | 'server-error' | 'rate-limited';

interface SyncErrorLike {
  httpStatus?: unknown;
  name?: unknown;
  errcode?: unknown;
}

/** Reads the error a failed sync reported; anything without an HTTP status counts as unreachable. */
export function statusOfSyncError(error: unknown): Exclude<ConnectionStatus, 'online'> {
  const e = (error && typeof error === 'object' ? error : {}) as SyncErrorLike;
  const status = typeof e.httpStatus === 'number' ? e.httpStatus : null;
  if (status === 429 || e.errcode === 'M_LIMIT_EXCEEDED') return 'rate-limited';
  if (status !== null && status >= 500) return 'server-error';
  if (status === null) return 'offline';
  // Another HTTP answer (a 4xx the sync does not stop for): the server is there.
  return 'server-error';
}

/** The connection status for a sync state and the error it carries. */
export function connectionStatus(state: SyncState | string | null, error?: unknown): ConnectionStatus {
  if (state === SyncState.Reconnecting || state === SyncState.Error) return statusOfSyncError(error);
  return 'online';
}

/**
 * Whether a client whose sync is in `state` can take messages to send: it has
 * a sync position (a first sync finished, from the server or the stored
 * state) and it runs. A client that lost its connection still can: what is
 * sent waits in its queue.
 */
export function canQueueMessages(facts: { running: boolean; state: SyncState | string | null; hasSyncPosition: boolean }): boolean {
  if (!facts.running) return false;
  if (facts.state === SyncState.Prepared || facts.state === SyncState.Syncing) return true;
  if (facts.state === SyncState.Reconnecting || facts.state === SyncState.Error || facts.state === SyncState.Catchup) return facts.hasSyncPosition;
  return false;
}
