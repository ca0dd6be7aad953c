import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  Channel,
  NativeBridgeUnavailableError,
  NativeCommandError,
  Resource,
  getShellBridge,
  invoke,
  type ShellBridge,
} from './bridge';

// A stand-in for the shell's injected bridge: records calls and keeps the
// registered callbacks so a test can play the shell's side.
function fakeBridge(answer: (command: string, args: Record<string, unknown>) => Promise<unknown>) {
  const callbacks = new Map<number, { callback: (payload: unknown) => void; once: boolean }>();
  let nextId = 1;
  const calls: { command: string; args: Record<string, unknown>; wire: string }[] = [];
  const bridge: ShellBridge = {
    invoke: (command, args = {}) => {
      // The real bridge serialises the arguments; channels become their "__CHANNEL__:" form.
      calls.push({ command, args, wire: JSON.stringify(args) });
      return answer(command, args);
    },
    transformCallback: (callback, once = false) => {
      const id = nextId++;
      callbacks.set(id, { callback, once });
      return id;
    },
    unregisterCallback: (id) => void callbacks.delete(id),
  };
  const deliver = (id: number, payload: unknown) => {
    const entry = callbacks.get(id);
    if (!entry) return false;
    if (entry.once) callbacks.delete(id);
    entry.callback(payload);
    return true;
  };
  return { bridge, calls, callbacks, deliver };
}

const globals = globalThis as { __VEYRA_IPC__?: unknown };

describe('without the desktop shell', () => {
  beforeEach(() => delete globals.__VEYRA_IPC__);

  it('fails every native call clearly and makes no request', async () => {
    expect(getShellBridge()).toBeNull();
    await expect(invoke('plugin:updater|check')).rejects.toBeInstanceOf(NativeBridgeUnavailableError);
    await expect(invoke('plugin:updater|check')).rejects.toThrow(/plugin:updater\|check/);
    expect(() => new Channel()).toThrow(NativeBridgeUnavailableError);
  });

  it('ignores objects that are not a bridge', () => {
    globals.__VEYRA_IPC__ = { invoke: 'not a function' };
    expect(getShellBridge()).toBeNull();
  });
});

describe('with the desktop shell', () => {
  let shell: ReturnType<typeof fakeBridge>;
  afterEach(() => delete globals.__VEYRA_IPC__);

  function install(answer: (command: string, args: Record<string, unknown>) => Promise<unknown>) {
    shell = fakeBridge(answer);
    globals.__VEYRA_IPC__ = shell.bridge;
  }

  it('passes commands and arguments through and resolves with the answer', async () => {
    install(async (command) => (command === 'plugin:app|version' ? '0.0.73' : null));
    await expect(invoke<string>('plugin:app|version')).resolves.toBe('0.0.73');
    await expect(invoke('plugin:updater|check')).resolves.toBeNull();
    expect(shell.calls.map((c) => [c.command, c.args])).toEqual([
      ['plugin:app|version', {}],
      ['plugin:updater|check', {}],
    ]);
  });

  it('turns a refusal into NativeCommandError with the shell text', async () => {
    install(() => Promise.reject('command "plugin:fs|read" is not allowed for window "main"'));
    const error = await invoke('plugin:fs|read').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(NativeCommandError);
    expect((error as NativeCommandError).message).toBe('command "plugin:fs|read" is not allowed for window "main"');
    expect((error as NativeCommandError).command).toBe('plugin:fs|read');
  });

  it('serialises a channel as its callback reference', async () => {
    install(async () => null);
    const channel = new Channel();
    await invoke('plugin:updater|download_and_install', { rid: 3, onEvent: channel });
    expect(JSON.parse(shell.calls[0].wire)).toEqual({ rid: 3, onEvent: `__CHANNEL__:${channel.id}` });
  });

  it.each([
    {
      name: 'in order',
      frames: [{ index: 0, message: 'a' }, { index: 1, message: 'b' }, { index: 2, end: true }],
    },
    {
      name: 'out of order (2 before 1)',
      frames: [{ index: 0, message: 'a' }, { index: 2, end: true }, { index: 1, message: 'b' }],
    },
    {
      name: 'all reversed',
      frames: [{ index: 2, end: true }, { index: 1, message: 'b' }, { index: 0, message: 'a' }],
    },
    {
      name: 'with a duplicate',
      frames: [{ index: 0, message: 'a' }, { index: 0, message: 'a' }, { index: 1, message: 'b' }, { index: 2, end: true }],
    },
  ])('delivers channel messages by index: $name', ({ frames }) => {
    install(async () => null);
    const received: string[] = [];
    const channel = new Channel<string>((m) => received.push(m));
    for (const frame of frames) shell.deliver(channel.id, frame);
    expect(received).toEqual(['a', 'b']);
    expect(channel.closed).toBe(true);
    expect(shell.callbacks.has(channel.id)).toBe(false);
  });

  it('keeps the callback until the message before an early end marker arrives', () => {
    install(async () => null);
    const received: string[] = [];
    const channel = new Channel<string>((m) => received.push(m));
    shell.deliver(channel.id, { index: 0, message: 'Started' });
    shell.deliver(channel.id, { index: 2, end: true });
    expect(channel.closed).toBe(false);
    expect(shell.callbacks.has(channel.id)).toBe(true);
    shell.deliver(channel.id, { index: 1, message: 'Finished' });
    expect(received).toEqual(['Started', 'Finished']);
    expect(shell.callbacks.has(channel.id)).toBe(false);
    // Nothing reaches the page after the end.
    expect(shell.deliver(channel.id, { index: 3, message: 'late' })).toBe(false);
  });

  it('releases a resource once', async () => {
    const close = vi.fn(async () => null);
    install(close);
    const update = new Resource(7);
    await update.close();
    await update.close();
    expect(close).toHaveBeenCalledTimes(1);
    expect(shell.calls[0]).toMatchObject({ command: 'plugin:resources|close', args: { rid: 7 } });
  });
});
