// Keeps a store in step with one account-data record of the user: the first
// read (the synced copy when the sync carried one, else one request), every
// later event of the type, and debounced writes of the whole record.
//
// A record is never overwritten on a guess: only "not found" counts as "no
// record yet". A failed read leaves the store not loaded, reports the error
// and tries again; nothing is written until a read really succeeded. A record
// this client cannot read (a newer version) is never written either.
import { Method, type MatrixClient } from 'matrix-js-sdk';
import { setAccountDataHandler, type RoutedAccountDataType } from '../../client/lifecycle/clientEvents';
import { createLogger } from '../../observability/logger';

/** The store side of a synchronised record. */
export interface RecordSource {
  readonly type: RoutedAccountDataType;
  /** Delay between the last change and the write. */
  readonly debounceMs: number;
  /** Log prefix ("FoldersStore"). */
  readonly logName: string;
  /** A value that changes (by identity) whenever the data to save changes. */
  data(): unknown;
  isLoaded(): boolean;
  /** The record on the server must not be written by this client (made by a newer version). */
  isReadOnly(): boolean;
  /** The record as it would be written now. */
  toRecord(): Record<string, unknown>;
  /** Applies a record read from the server or from sync; null when there is none. */
  load(raw: unknown): void;
  setSyncing(syncing: boolean): void;
  setSaveFailed(failed: boolean): void;
  /** The first read failed (and will be tried again), or null once it worked. */
  setLoadError(error: unknown): void;
  subscribe(listener: () => void): () => void;
}

export interface RecordSyncTimers {
  set(fn: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

const realTimers: RecordSyncTimers = {
  set: (fn, ms) => setTimeout(fn, ms),
  clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/** Waits between read attempts: 2 s, doubling, at most a minute. */
export function readRetryDelayMs(attempt: number): number {
  return Math.min(60_000, 2000 * 2 ** Math.max(0, attempt - 1));
}

/** The text two records are compared by: the record without its change time, so an echo never looks new. */
export function recordComparisonKey(record: Record<string, unknown>): string {
  return JSON.stringify({ ...record, updatedAt: 0 });
}

/** Only the server's "not found" means there is no record; anything else is a failed read. */
export function isNotFoundError(error: unknown): boolean {
  if (typeof error !== 'object' || error === null) return false;
  const e = error as { errcode?: unknown; data?: { errcode?: unknown } | null };
  return e.errcode === 'M_NOT_FOUND' || e.data?.errcode === 'M_NOT_FOUND';
}

export class AccountRecordSync {
  private client: MatrixClient | null = null;
  private lastSavedKey: string | null = null;
  private lastData: unknown;
  private debounce: unknown = null;
  private retry: unknown = null;
  private attempts = 0;
  private reading = false;
  private applying = false;
  private queue: Promise<void> = Promise.resolve();
  private readonly log;

  constructor(
    private readonly source: RecordSource,
    private readonly timers: RecordSyncTimers = realTimers,
  ) {
    this.log = createLogger(source.logName);
  }

  /** Starts following the record for `client`; returns the stop. */
  start(client: MatrixClient): () => void {
    this.client = client;
    this.lastData = this.source.data();
    const unsubscribe = this.source.subscribe(() => this.onStoreChange());
    const unroute = setAccountDataHandler(this.source.type, (content) => this.applyRemote(content));
    if (this.source.isLoaded()) this.rememberCurrent();
    else this.initialRead();
    return () => {
      unsubscribe();
      unroute();
      this.cancelDebounce();
      if (this.retry !== null) this.timers.clear(this.retry);
      this.retry = null;
      this.client = null;
    };
  }

  /** Tries the first read again now (a "Retry" button). */
  reload(): void {
    if (this.source.isLoaded() || !this.client) return;
    if (this.retry !== null) this.timers.clear(this.retry);
    this.retry = null;
    this.initialRead();
  }

  /** Cancels a pending debounce and writes at once, even when nothing changed. */
  forceSave(): Promise<void> {
    this.cancelDebounce();
    return this.enqueueWrite(true);
  }

  private initialRead(): void {
    const client = this.client;
    if (!client || this.reading) return;
    // The sync usually carried the record already; then no request is needed.
    const synced = client.getAccountData(this.source.type as never);
    if (synced) {
      this.applyRemote(synced.getContent());
      return;
    }
    this.reading = true;
    const path = `/user/${encodeURIComponent(client.getSafeUserId())}/account_data/${encodeURIComponent(this.source.type)}`;
    client.http
      .authedRequest<Record<string, unknown>>(Method.Get, path)
      .then(
        (content) => ({ ok: true as const, content }),
        (error: unknown) => (isNotFoundError(error) ? { ok: true as const, content: null } : { ok: false as const, error }),
      )
      .then((result) => {
        this.reading = false;
        if (this.client !== client || this.source.isLoaded()) return;
        if (result.ok) {
          this.applyRemote(result.content);
          return;
        }
        this.attempts += 1;
        this.log.warn(`Could not read ${this.source.type}; trying again:`, result.error);
        this.source.setLoadError(result.error);
        this.retry = this.timers.set(() => {
          this.retry = null;
          this.initialRead();
        }, readRetryDelayMs(this.attempts));
      });
  }

  /** A record from the server or another device: it becomes the store's state; what it holds needs no write. */
  private applyRemote(raw: unknown): void {
    const wasLoaded = this.source.isLoaded();
    const before = this.source.data();
    this.applying = true;
    try {
      this.source.load(raw);
    } finally {
      this.applying = false;
    }
    if (!this.source.isLoaded()) return;
    if (!wasLoaded) {
      this.attempts = 0;
      if (this.retry !== null) this.timers.clear(this.retry);
      this.retry = null;
      this.source.setLoadError(null);
    }
    if (!wasLoaded || this.source.data() !== before) this.rememberCurrent();
  }

  private rememberCurrent(): void {
    this.lastData = this.source.data();
    this.lastSavedKey = recordComparisonKey(this.source.toRecord());
  }

  private onStoreChange(): void {
    if (this.applying) return;
    const data = this.source.data();
    if (data === this.lastData) return;
    this.lastData = data;
    if (!this.source.isLoaded() || this.source.isReadOnly()) return;
    this.cancelDebounce();
    this.debounce = this.timers.set(() => {
      this.debounce = null;
      void this.enqueueWrite(false);
    }, this.source.debounceMs);
  }

  private cancelDebounce(): void {
    if (this.debounce !== null) this.timers.clear(this.debounce);
    this.debounce = null;
  }

  private enqueueWrite(force: boolean): Promise<void> {
    this.queue = this.queue.then(() => this.write(force));
    return this.queue;
  }

  private async write(force: boolean): Promise<void> {
    const client = this.client;
    if (!client || !this.source.isLoaded() || this.source.isReadOnly()) return;
    const record = this.source.toRecord();
    const key = recordComparisonKey(record);
    if (!force && key === this.lastSavedKey) return;
    this.source.setSyncing(true);
    this.source.setSaveFailed(false);
    try {
      // Without waiting for the sync's echo: the store already holds what was written.
      await client.setAccountDataRaw(this.source.type as never, record as never);
      this.lastSavedKey = key;
    } catch (error) {
      this.log.warn(`Failed to save ${this.source.type}:`, error);
      this.source.setSaveFailed(true);
    } finally {
      this.source.setSyncing(false);
    }
  }
}
