import type { GateClock } from './rateLimitGate';

/** A manual clock for tests: sleeps resolve only when `advance` passes their end. */
export class ManualClock implements GateClock {
  private timers: { at: number; resolve: () => void }[] = [];
  /** Every sleep requested, in ms, in order. */
  readonly sleeps: number[] = [];

  constructor(public time = 1_000_000) {}

  now(): number {
    return this.time;
  }

  sleep(ms: number, signal?: AbortSignal): Promise<void> {
    this.sleeps.push(ms);
    return new Promise((resolve, reject) => {
      const timer = { at: this.time + ms, resolve };
      this.timers.push(timer);
      signal?.addEventListener(
        'abort',
        () => {
          this.timers = this.timers.filter((t) => t !== timer);
          reject(signal.reason);
        },
        { once: true },
      );
    });
  }

  /** Moves time forward, waking due sleepers and letting their continuations run. */
  async advance(ms: number): Promise<void> {
    if (ms < 0) throw new Error(`cannot move time backwards (${ms} ms)`);
    const end = this.time + ms;
    for (;;) {
      await flushMicrotasks();
      const due = this.timers.filter((t) => t.at <= end).sort((a, b) => a.at - b.at)[0];
      if (!due) break;
      this.time = Math.max(this.time, due.at);
      this.timers.splice(this.timers.indexOf(due), 1);
      due.resolve();
    }
    this.time = end;
    await flushMicrotasks();
  }

  get pendingSleeps(): number {
    return this.timers.length;
  }
}

export async function flushMicrotasks(): Promise<void> {
  for (let i = 0; i < 20; i++) await Promise.resolve();
}
