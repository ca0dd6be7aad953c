// How far the first sync of a new login is: the answer of a large account
// takes a while to arrive and then to be taken in, and the splash says so.
import { createStore } from 'zustand/vanilla';

export type InitialSyncPhase = 'idle' | 'downloading' | 'processing';

export interface InitialSyncProgress {
  phase: InitialSyncPhase;
  /** Bytes of the answer received so far. */
  received: number;
  /** The answer's announced size, when the server gave one. */
  total: number | null;
}

export const initialSyncProgress = createStore<InitialSyncProgress>()(() => ({ phase: 'idle', received: 0, total: null }));

/** Whether `url` asks for a first sync (a sync without a position to continue from). */
export function isInitialSyncUrl(url: string): boolean {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return false;
  }
  return /\/_matrix\/client\/(v3|r0)\/sync$/.test(parsed.pathname) && !parsed.searchParams.has('since');
}

const REPORT_EVERY_BYTES = 64 * 1024;

/**
 * The same answer, its body counted into `initialSyncProgress` as it
 * arrives. Answers without a body, or of another status, pass unchanged.
 */
export function observeInitialSync(response: Response): Response {
  if (!response.ok || !response.body || typeof TransformStream === 'undefined') return response;
  const length = Number(response.headers.get('content-length'));
  const total = Number.isFinite(length) && length > 0 ? length : null;
  let received = 0;
  let reported = 0;
  initialSyncProgress.setState({ phase: 'downloading', received: 0, total });
  const counter = new TransformStream<Uint8Array, Uint8Array>({
    transform(chunk, controller) {
      received += chunk.byteLength;
      if (received - reported >= REPORT_EVERY_BYTES) {
        reported = received;
        initialSyncProgress.setState({ received });
      }
      controller.enqueue(chunk);
    },
    flush() {
      initialSyncProgress.setState({ phase: 'processing', received });
    },
  });
  return new Response(response.body.pipeThrough(counter), { status: response.status, statusText: response.statusText, headers: response.headers });
}
