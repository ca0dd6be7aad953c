// Shared pieces of the shell's process tests: a private X server, a scratch
// home, and running the shell binary with a time limit. Everything started
// here is stopped by its own process id.
import { spawn } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

/** Starts Xvfb on a display it picks itself; resolves once it accepts clients. */
export async function startXvfb() {
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x800x24', '-nolisten', 'tcp', '-noreset'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const number = await firstOutput(child, child.stdio[3], { what: 'Xvfb', seconds: 60, details: () => stderr });
  return { display: `:${number}`, stop: () => stopChild(child) };
}

/** A scratch home with XDG folders; removed by `remove`. */
export function scratchHome(prefix) {
  const root = mkdtempSync(join(tmpdir(), prefix));
  const dirs = {};
  for (const name of ['data', 'cache', 'config', 'runtime']) {
    dirs[name] = join(root, name);
    mkdirSync(dirs[name], { recursive: true });
  }
  chmodSync(dirs.runtime, 0o700);
  return {
    root,
    env: {
      HOME: root,
      XDG_DATA_HOME: dirs.data,
      XDG_CACHE_HOME: dirs.cache,
      XDG_CONFIG_HOME: dirs.config,
      XDG_RUNTIME_DIR: dirs.runtime,
    },
    remove: () => rmSync(root, { recursive: true, force: true }),
  };
}

/** The environment the shell runs in under test: no session bus, no accessibility bus, software GL. */
export function shellEnv(extra) {
  const env = { ...process.env };
  for (const key of Object.keys(env)) {
    if (key.startsWith('VEYRA_') || key === 'WAYLAND_DISPLAY' || key === 'APPIMAGE') delete env[key];
  }
  return {
    ...env,
    DBUS_SESSION_BUS_ADDRESS: 'disabled:',
    NO_AT_BRIDGE: '1',
    GTK_A11Y: 'none',
    LIBGL_ALWAYS_SOFTWARE: '1',
    WEBKIT_DISABLE_COMPOSITING_MODE: '1',
    ...extra,
  };
}

/** Runs the shell; resolves with its exit status and output, killing it after `timeoutMs`. */
export function runShell(shell, env, { timeoutMs = 120_000, onStdout } = {}) {
  let pid;
  const ended = new Promise((resolve) => {
    const child = spawn(shell, [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    pid = child.pid;
    let stdout = '';
    let stderr = '';
    let timedOut = false;
    child.stdout.on('data', (d) => {
      stdout += d;
      onStdout?.(String(d));
    });
    child.stderr.on('data', (d) => (stderr += d));
    const timer = setTimeout(() => {
      timedOut = true;
      child.kill('SIGKILL');
    }, timeoutMs);
    child.once('exit', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal, stdout, stderr, timedOut });
    });
  });
  // The promise also carries the shell's process id, for a test that looks at its children.
  return Object.assign(ended, { pid });
}

/** Process ids of the descendants of `root` whose command name starts with `prefix` (read from /proc). */
export function descendantsNamed(root, prefix) {
  const parents = new Map();
  const names = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      // "pid (comm) state ppid ...": the name may hold spaces and parentheses.
      const close = stat.lastIndexOf(')');
      names.set(Number(entry), stat.slice(stat.indexOf('(') + 1, close));
      parents.set(Number(entry), Number(stat.slice(close + 2).split(' ')[1]));
    } catch {
      // The process ended while we looked.
    }
  }
  const found = [];
  for (const [pid, name] of names) {
    if (!name.startsWith(prefix)) continue;
    for (let up = parents.get(pid); up !== undefined && up > 1; up = parents.get(up)) {
      if (up === root) {
        found.push(pid);
        break;
      }
    }
  }
  return found;
}

/** A private session bus; resolves once it prints its address. */
export async function startSessionBus(dir) {
  const child = spawn('dbus-daemon', ['--session', '--nofork', '--nopidfile', `--address=unix:path=${join(dir, 'bus')}`,
    '--print-address=1'], { stdio: ['ignore', 'pipe', 'pipe'] });
  const address = await firstOutput(child, child.stdout, { what: 'dbus-daemon', seconds: 30 });
  return { address, stop: () => stopChild(child) };
}

/** Starts a helper that prints "ready" on stdout when it can be used. */
export async function startReadyHelper(program, args, env) {
  const child = spawn(program, args, { env, stdio: ['ignore', 'pipe', 'inherit'] });
  await firstOutput(child, child.stdout, { what: program, seconds: 30, until: (text) => text.includes('ready') });
  return { stop: () => stopChild(child) };
}

/**
 * Resolves with what a helper printed on `stream` (trimmed) once `until` holds
 * (by default: a whole line); fails when the helper exits first or takes longer than `seconds`.
 */
function firstOutput(child, stream, { what, seconds, until = (text) => text.includes('\n'), details = () => '' }) {
  return new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error(`${what} did not start within ${seconds} s: ${details()}`)),
      seconds * 1000);
    stream.on('data', (chunk) => {
      text += chunk;
      if (until(text)) {
        clearTimeout(timer);
        resolve(text.trim());
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`${what} exited with ${code}: ${details()}`));
    });
  });
}

function stopChild(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve();
    child.once('exit', resolve);
    child.kill('SIGTERM');
  });
}
