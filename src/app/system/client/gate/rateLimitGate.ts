// Holds every request to the homeserver while a rate-limit window announced by
// the homeserver is open. The library runs several independent retry loops
// (sync, push rules, TURN, presence, account data); without a shared gate each
// of them would keep hammering the server and keep the account limited.

export const RATE_LIMIT_MIN_WAIT_MS = 1000;
export const RATE_LIMIT_MAX_WAIT_MS = 120_000;
export const RATE_LIMIT_DEFAULT_WAIT_MS = 5000;
/** The default wait doubles per consecutive 429 up to this exponent (5 s … 160 s before clamping). */
const MAX_BACKOFF_EXPONENT = 5;

export interface GateState {
  /** Time (ms since the epoch) before which homeserver requests are held. */
  rateLimitedUntil: number;
  /** HTTP 429 answers received without a successful answer in between. */
  consecutiveRateLimits: number;
}

export interface GateClock {
  now(): number;
  /** Resolves after `ms`; rejects with the signal's reason when it aborts first. */
  sleep(ms: number, signal?: AbortSignal): Promise<void>;
}

/** What a 429 answer told us about how long to back off. */
export interface RateLimitHints {
  /** The body's `retry_after_ms`, when the body was JSON. */
  retryAfterMs?: unknown;
  /** The raw "Retry-After" header, when present. */
  retryAfterHeader?: string | null;
}

function isUsableNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value) && value !== 0;
}

/**
 * The wait after a 429, before clamping: the body's hint, else the header's
 * (seconds), else the exponential default based on how many 429s came before.
 */
export function rawRateLimitWaitMs(hints: RateLimitHints, consecutiveRateLimits: number): number {
  if (isUsableNumber(hints.retryAfterMs)) return hints.retryAfterMs;
  const header = hints.retryAfterHeader;
  if (header != null && header.trim() !== '') {
    const seconds = Number(header);
    if (isUsableNumber(seconds)) return seconds * 1000;
  }
  return RATE_LIMIT_DEFAULT_WAIT_MS * 2 ** Math.min(consecutiveRateLimits, MAX_BACKOFF_EXPONENT);
}

export function clampRateLimitWaitMs(waitMs: number): number {
  return Math.min(RATE_LIMIT_MAX_WAIT_MS, Math.max(RATE_LIMIT_MIN_WAIT_MS, waitMs));
}

/** The gate state after a 429 answer received at `now`. */
export function gateStateAfterRateLimit(state: GateState, hints: RateLimitHints, now: number): GateState {
  const waitMs = clampRateLimitWaitMs(rawRateLimitWaitMs(hints, state.consecutiveRateLimits));
  return {
    consecutiveRateLimits: state.consecutiveRateLimits + 1,
    rateLimitedUntil: Math.max(state.rateLimitedUntil, now + waitMs),
  };
}

function abortReason(signal: AbortSignal): unknown {
  return signal.reason ?? new DOMException('The operation was aborted.', 'AbortError');
}

export const realClock: GateClock = {
  now: () => Date.now(),
  sleep: (ms, signal) =>
    new Promise<void>((resolve, reject) => {
      if (signal?.aborted) {
        reject(abortReason(signal));
        return;
      }
      const onAbort = () => {
        clearTimeout(timer);
        reject(abortReason(signal!));
      };
      const timer = setTimeout(() => {
        signal?.removeEventListener('abort', onAbort);
        resolve();
      }, ms);
      signal?.addEventListener('abort', onAbort, { once: true });
    }),
};

export class RateLimitGate {
  private current: GateState = { rateLimitedUntil: 0, consecutiveRateLimits: 0 };

  constructor(private readonly clock: GateClock = realClock) {}

  get state(): Readonly<GateState> {
    return this.current;
  }

  now(): number {
    return this.clock.now();
  }

  /**
   * Resolves once no window is open. Re-checks after every sleep so that a
   * window extended meanwhile (another 429) is honoured to its new end.
   */
  async waitUntilOpen(signal?: AbortSignal): Promise<void> {
    for (;;) {
      if (signal?.aborted) throw abortReason(signal);
      const remaining = this.current.rateLimitedUntil - this.clock.now();
      if (remaining <= 0) return;
      await this.clock.sleep(remaining, signal);
    }
  }

  recordRateLimited(hints: RateLimitHints): void {
    this.current = gateStateAfterRateLimit(this.current, hints, this.clock.now());
  }

  recordSuccess(): void {
    if (this.current.consecutiveRateLimits !== 0) {
      this.current = { ...this.current, consecutiveRateLimits: 0 };
    }
  }

  /** Back to the initial state (tests, and a page that drops its client). */
  reset(): void {
    this.current = { rateLimitedUntil: 0, consecutiveRateLimits: 0 };
  }
}

let pageGate: RateLimitGate | undefined;

/** The gate shared by every gated request function of this page. */
export function getPageRateLimitGate(): RateLimitGate {
  pageGate ??= new RateLimitGate();
  return pageGate;
}
