// Typing notifications: "typing" at most once per time-out while the user
// types, "not typing" when the field empties, before a send, when the
// time-out passes and when the room is left.

export const TYPING_TIMEOUT_MS = 5_000;

export interface TypingNotifierOptions {
  /** Sends the notification; failures are ignored. */
  send: (typing: boolean, timeoutMs?: number) => Promise<unknown> | void;
  /** The `showTypingIndicator` setting, read at each call. */
  enabled: () => boolean;
  now?: () => number;
  setTimer?: (fn: () => void, ms: number) => unknown;
  clearTimer?: (handle: unknown) => void;
}

export class TypingNotifier {
  /** When the outstanding "typing" was sent, or null when none is. */
  private lastSentAt: number | null = null;
  private timer: unknown = null;
  private readonly now: () => number;
  private readonly setTimer: (fn: () => void, ms: number) => unknown;
  private readonly clearTimer: (handle: unknown) => void;

  constructor(private readonly options: TypingNotifierOptions) {
    this.now = options.now ?? Date.now;
    this.setTimer = options.setTimer ?? ((fn, ms) => setTimeout(fn, ms));
    this.clearTimer = options.clearTimer ?? ((h) => clearTimeout(h as ReturnType<typeof setTimeout>));
  }

  setTyping(typing: boolean): void {
    if (!this.options.enabled()) return;
    if (typing) this.start();
    else this.stop();
  }

  /** The room is left: an outstanding "typing" is withdrawn. */
  leave(): void {
    this.cancelTimer();
    if (this.lastSentAt !== null) this.post(false);
    this.lastSentAt = null;
  }

  private start(): void {
    const now = this.now();
    if (this.lastSentAt !== null && now - this.lastSentAt < TYPING_TIMEOUT_MS) return;
    this.post(true, TYPING_TIMEOUT_MS);
    this.lastSentAt = now;
    this.cancelTimer();
    this.timer = this.setTimer(() => {
      this.timer = null;
      if (this.lastSentAt !== now) return;
      this.post(false);
      this.lastSentAt = null;
    }, TYPING_TIMEOUT_MS);
  }

  private stop(): void {
    this.cancelTimer();
    if (this.lastSentAt !== null && this.now() - this.lastSentAt < TYPING_TIMEOUT_MS) this.post(false);
    this.lastSentAt = null;
  }

  private cancelTimer(): void {
    if (this.timer !== null) this.clearTimer(this.timer);
    this.timer = null;
  }

  private post(typing: boolean, timeoutMs?: number): void {
    try {
      const result = this.options.send(typing, timeoutMs);
      if (result && typeof (result as Promise<unknown>).catch === 'function') (result as Promise<unknown>).catch(() => undefined);
    } catch {
      // Typing notices are best effort.
    }
  }
}
