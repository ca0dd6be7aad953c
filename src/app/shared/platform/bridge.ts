// The web client's thin wrapper of the desktop shell's native bridge.
//
// The shell injects `window.__VEYRA_IPC__` before any page script runs. Every
// native call of the client goes through `invoke`; outside the shell there is
// no bridge and every call fails with `NativeBridgeUnavailableError`, so
// callers check `isShellRuntime()` first and keep their browser fallback.

/** The bridge object the shell injects. */
export interface ShellBridge {
  invoke(command: string, args?: Record<string, unknown>, options?: unknown): Promise<unknown>;
  transformCallback(callback: (payload: unknown) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
}

export type InvokeArgs = Record<string, unknown>;
export type InvokeOptions = Record<string, unknown>;

/** Prefix of a channel argument: "__CHANNEL__:" followed by its callback id. */
export const CHANNEL_PREFIX = '__CHANNEL__:';

/** Raised when a native call is made without the desktop shell. */
export class NativeBridgeUnavailableError extends Error {
  constructor(command?: string) {
    super(
      command
        ? `the desktop shell's native bridge is not available (command "${command}")`
        : "the desktop shell's native bridge is not available",
    );
    this.name = 'NativeBridgeUnavailableError';
  }
}

/** A native command that failed or was refused; `message` is the shell's error text. */
export class NativeCommandError extends Error {
  readonly command: string;
  constructor(command: string, message: string) {
    super(message);
    this.name = 'NativeCommandError';
    this.command = command;
  }
}

export function getShellBridge(): ShellBridge | null {
  const candidate = (globalThis as { __VEYRA_IPC__?: unknown }).__VEYRA_IPC__;
  if (candidate && typeof (candidate as ShellBridge).invoke === 'function') return candidate as ShellBridge;
  return null;
}

export function hasShellBridge(): boolean {
  return getShellBridge() !== null;
}

function requireBridge(command?: string): ShellBridge {
  const bridge = getShellBridge();
  if (!bridge) throw new NativeBridgeUnavailableError(command);
  return bridge;
}

function errorText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  try {
    return JSON.stringify(reason) ?? String(reason);
  } catch {
    return String(reason);
  }
}

/**
 * Calls a native command ("plugin:<service>|<command>") and resolves with its
 * answer. A refused or failing command rejects with `NativeCommandError`.
 */
export async function invoke<T = unknown>(command: string, args?: InvokeArgs, options?: InvokeOptions): Promise<T> {
  const bridge = requireBridge(command);
  try {
    return (await bridge.invoke(command, args ?? {}, options)) as T;
  } catch (reason) {
    throw new NativeCommandError(command, errorText(reason));
  }
}

/** Registers a function the shell may call; returns its id. */
export function transformCallback<T = unknown>(callback: (payload: T) => void, once = false): number {
  return requireBridge().transformCallback(callback as (payload: unknown) => void, once);
}

export function unregisterCallback(id: number): void {
  getShellBridge()?.unregisterCallback(id);
}

type ChannelFrame<T> = { index: number; message: T } | { index: number; end: true };

/**
 * A stream of events from the shell, passed to a command as an argument.
 * Messages are delivered strictly in index order (early arrivals wait for the
 * missing ones); after the end marker, once every earlier message has been
 * delivered, the callback is unregistered.
 */
export class Channel<T = unknown> {
  readonly id: number;
  onmessage: (message: T) => void;
  private nextIndex = 0;
  private readonly held = new Map<number, ChannelFrame<T>>();
  private ended = false;

  constructor(onmessage?: (message: T) => void) {
    this.onmessage = onmessage ?? (() => {});
    this.id = transformCallback<ChannelFrame<T>>((frame) => this.receive(frame));
  }

  /** True once the end marker and every message before it were delivered. */
  get closed(): boolean {
    return this.ended;
  }

  private receive(frame: ChannelFrame<T>): void {
    if (this.ended || !frame || typeof frame.index !== 'number' || frame.index < this.nextIndex) return;
    this.held.set(frame.index, frame);
    for (let due = this.held.get(this.nextIndex); due; due = this.held.get(this.nextIndex)) {
      this.held.delete(this.nextIndex);
      this.nextIndex += 1;
      if ('end' in due) {
        this.ended = true;
        this.held.clear();
        unregisterCallback(this.id);
        return;
      }
      this.onmessage(due.message);
    }
  }

  toJSON(): string {
    return `${CHANNEL_PREFIX}${this.id}`;
  }
}

/** A handle to a native object; `close` releases it in the shell. */
export class Resource {
  readonly rid: number;
  private released = false;

  constructor(rid: number) {
    this.rid = rid;
  }

  async close(): Promise<void> {
    if (this.released) return;
    this.released = true;
    await invoke('plugin:resources|close', { rid: this.rid });
  }
}
