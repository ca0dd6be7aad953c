// Debian's coturn on loopback for the homeserver's TURN setting: the TURN
// REST API (use-auth-secret, a secret shared with Synapse), relaying between
// loopback peers (coturn refuses those by default), no TLS and no CLI.
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync, mkdirSync, openSync, readFileSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { join } from 'node:path';

export const TURNSERVER = process.env.VEYRA_TURNSERVER || '/usr/bin/turnserver';

function readOrCreateSecret(file) {
  if (existsSync(file)) return readFileSync(file, 'utf8').trim();
  const secret = randomBytes(24).toString('hex');
  writeFileSync(file, `${secret}\n`, { mode: 0o600 });
  return secret;
}

function tcpAnswers(port) {
  return new Promise((res) => {
    const socket = connect({ host: '127.0.0.1', port });
    socket.once('connect', () => { socket.destroy(); res(true); });
    socket.once('error', () => res(false));
  });
}

/** The homeserver.yaml members that point Synapse at this server. */
export function synapseTurnConfig(turn) {
  return {
    turn_uris: turn.uris,
    turn_shared_secret: turn.secret,
    turn_user_lifetime: '1h',
    turn_allow_guests: false,
  };
}

/**
 * Starts coturn on 127.0.0.1:`port` (relay ports `relayPorts`, a [min, max]
 * range) with the secret kept in `dataDir`. Returns the TURN URIs, the secret
 * and `stop()`.
 */
export async function startCoturn({ port, dataDir, relayPorts = [49160, 49260], timeoutMs = 15000 }) {
  if (!existsSync(TURNSERVER)) throw new Error(`coturn is not installed (${TURNSERVER}); run tools/install-deps.sh`);
  mkdirSync(dataDir, { recursive: true });
  const secret = readOrCreateSecret(join(dataDir, 'turn_secret'));
  const logFile = join(dataDir, 'turnserver.log');
  const args = [
    '--listening-ip', '127.0.0.1', '--relay-ip', '127.0.0.1', '--listening-port', String(port),
    '--min-port', String(relayPorts[0]), '--max-port', String(relayPorts[1]),
    '--use-auth-secret', '--static-auth-secret', secret, '--realm', 'localhost',
    '--allow-loopback-peers', '--no-multicast-peers',
    '--no-tls', '--no-dtls', '--no-cli', '--no-software-attribute', '--no-rfc5780', '--no-stun-backward-compatibility',
    '--userdb', join(dataDir, 'turndb'), '--pidfile', join(dataDir, 'turnserver.pid'),
    '--log-file', 'stdout', '--simple-log',
  ];
  const out = openSync(logFile, 'a');
  const child = spawn(TURNSERVER, args, { stdio: ['ignore', out, out] });
  let exited = null;
  child.once('exit', (code) => { exited = code ?? -1; });
  const deadline = Date.now() + timeoutMs;
  while (!(await tcpAnswers(port))) {
    if (exited !== null) throw new Error(`coturn exited with ${exited}; log: ${logFile}`);
    if (Date.now() > deadline) {
      child.kill('SIGKILL');
      throw new Error(`coturn did not listen on ${port} within ${timeoutMs} ms; log: ${logFile}`);
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  return {
    port,
    secret,
    logFile,
    pid: child.pid,
    uris: [`turn:127.0.0.1:${port}?transport=udp`, `turn:127.0.0.1:${port}?transport=tcp`],
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      const gone = new Promise((r) => child.once('exit', r));
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
      await gone;
      clearTimeout(timer);
    },
  };
}
