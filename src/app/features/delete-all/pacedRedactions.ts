// Redacts events one at a time, paced so that a long run stays under the
// homeserver's rate limits. Before each request it waits for the page's
// shared rate-limit gate (a 429 seen by any request of the page holds this
// run too); between events it waits a delay that doubles after each
// rate-limited answer (up to 5 s) and returns to the base delay after a
// success. A rate-limited event is tried at most three times in all; any
// other failure skips it. Delete-all and auto-delete both run through here.
import { clampRateLimitWaitMs, getPageRateLimitGate, realClock } from '../../system/client/gate';

export const REDACTION_BASE_DELAY_MS = 300;
export const REDACTION_MAX_DELAY_MS = 5_000;
export const REDACTION_MAX_ATTEMPTS = 3;

export interface PacedRedactionDeps {
  redact(eventId: string): Promise<unknown>;
  /** Resolves when no rate-limit window is open. */
  waitForGate(signal?: AbortSignal): Promise<void>;
  sleep(ms: number, signal?: AbortSignal): Promise<void>;
}

export interface PacedRedactionOptions {
  /** Wait between events while nothing is rate-limited (300 ms). */
  baseDelayMs?: number;
  maxDelayMs?: number;
  maxAttempts?: number;
  signal?: AbortSignal;
  /** Called after each event, whether it was redacted or skipped. */
  onEvent?: (step: PacedRedactionStep) => void;
  /** Bracketed prefix of the log lines ("[DeleteAll]"). */
  logPrefix?: string;
}

export interface PacedRedactionStep {
  eventId: string;
  /** Position of the event in the list. */
  index: number;
  redacted: boolean;
  /** Events redacted so far in this run. */
  deleted: number;
}

export interface PacedRedactionResult {
  deleted: number;
  /** Ids that could not be redacted. */
  skipped: string[];
  /** The signal stopped the run before the end of the list. */
  aborted: boolean;
}

/** Whether a failure is the homeserver asking to slow down, and how long it asked for. */
export function rateLimitOf(error: unknown): { limited: boolean; retryAfterMs?: number } {
  if (typeof error !== 'object' || error === null) return { limited: false };
  const e = error as { httpStatus?: unknown; errcode?: unknown; data?: { errcode?: unknown; retry_after_ms?: unknown } };
  const limited = e.httpStatus === 429 || e.errcode === 'M_LIMIT_EXCEEDED' || e.data?.errcode === 'M_LIMIT_EXCEEDED';
  if (!limited) return { limited: false };
  const hint = e.data?.retry_after_ms;
  return typeof hint === 'number' && Number.isFinite(hint) && hint > 0 ? { limited, retryAfterMs: clampRateLimitWaitMs(hint) } : { limited };
}

/** Pacing of a run in the page: the page's shared gate and real time. */
export function pagePacing(): Omit<PacedRedactionDeps, 'redact'> {
  const gate = getPageRateLimitGate();
  return { waitForGate: (signal) => gate.waitUntilOpen(signal), sleep: (ms, signal) => realClock.sleep(ms, signal) };
}

/** Dependencies of a run in the page: the client's redaction, the shared gate, real time. */
export function pageRedactionDeps(redact: (eventId: string) => Promise<unknown>): PacedRedactionDeps {
  return { redact, ...pagePacing() };
}

/** Redacts `eventIds` in order, one at a time; see the top of this file for the pacing. */
export async function runPacedRedactions(
  eventIds: readonly string[],
  deps: PacedRedactionDeps,
  opts: PacedRedactionOptions = {},
): Promise<PacedRedactionResult> {
  const base = opts.baseDelayMs ?? REDACTION_BASE_DELAY_MS;
  const max = opts.maxDelayMs ?? REDACTION_MAX_DELAY_MS;
  const maxAttempts = opts.maxAttempts ?? REDACTION_MAX_ATTEMPTS;
  const prefix = opts.logPrefix ?? '[Redactions]';
  const { signal } = opts;
  let delay = base;
  let deleted = 0;
  const skipped: string[] = [];

  try {
    for (let index = 0; index < eventIds.length; index++) {
      const eventId = eventIds[index];
      if (index > 0) await deps.sleep(delay, signal);
      let redacted = false;
      for (let attempt = 1; attempt <= maxAttempts; attempt++) {
        if (signal?.aborted) return { deleted, skipped, aborted: true };
        await deps.waitForGate(signal);
        try {
          await deps.redact(eventId);
          redacted = true;
          delay = base;
          break;
        } catch (error) {
          const limit = rateLimitOf(error);
          if (!limit.limited) {
            console.warn(`${prefix} Failed to redact event:`, error);
            break;
          }
          const wait = limit.retryAfterMs ?? delay * 2;
          delay = Math.min(delay * 2, max);
          if (attempt === maxAttempts) {
            console.warn(`${prefix} Still rate-limited after ${maxAttempts} attempts; skipping an event`);
            break;
          }
          await deps.sleep(wait, signal);
        }
      }
      if (redacted) deleted++;
      else skipped.push(eventId);
      opts.onEvent?.({ eventId, index, redacted, deleted });
    }
  } catch (error) {
    // Only the signal's abort ends a sleep or a gate wait early.
    if (signal?.aborted) return { deleted, skipped, aborted: true };
    throw error;
  }
  return { deleted, skipped, aborted: false };
}
