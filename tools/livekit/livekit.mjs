// The LiveKit SFU on loopback with a key pair of our own, made on first start
// and kept in the data folder. The server is built by ./install.sh into
// .cache/livekit; `--bind` and `--node-ip` keep it from advertising an
// outside address to clients.
import { execFileSync, spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync, mkdirSync, openSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const ROOT = resolve(here, '../..');
export const LIVEKIT_BIN = process.env.VEYRA_LIVEKIT_SERVER || join(ROOT, '.cache/livekit/bin/livekit-server');

export function ensureLivekitInstalled() {
  if (!existsSync(LIVEKIT_BIN)) execFileSync('bash', [join(here, 'install.sh')], { stdio: 'inherit' });
}

function readOrCreateKeys(file) {
  if (existsSync(file)) return JSON.parse(readFileSync(file, 'utf8'));
  const keys = { apiKey: `veyra${randomBytes(6).toString('hex')}`, apiSecret: randomBytes(32).toString('base64url') };
  writeFileSync(file, JSON.stringify(keys), { mode: 0o600 });
  return keys;
}

/**
 * Starts the SFU: signalling on 127.0.0.1:`port`, media on the UDP port
 * `udpPort` and the TCP port `tcpPort`. Returns its WebSocket URL, the key
 * pair and `stop()`.
 */
export async function startLivekit({ port, udpPort, tcpPort, dataDir, timeoutMs = 30000 }) {
  ensureLivekitInstalled();
  mkdirSync(dataDir, { recursive: true });
  const { apiKey, apiSecret } = readOrCreateKeys(join(dataDir, 'keys.json'));
  const configFile = join(dataDir, 'livekit.yaml');
  // JSON is valid YAML.
  writeFileSync(configFile, JSON.stringify({
    port,
    rtc: { udp_port: udpPort, tcp_port: tcpPort, use_external_ip: false, enable_loopback_candidate: true },
    logging: { level: 'info', json: false },
    room: { empty_timeout: 60, departure_timeout: 10 },
  }, null, 2), { mode: 0o600 });
  const logFile = join(dataDir, 'livekit.log');
  const out = openSync(logFile, 'a');
  const child = spawn(LIVEKIT_BIN, ['--config', configFile, '--bind', '127.0.0.1', '--node-ip', '127.0.0.1'], {
    stdio: ['ignore', out, out],
    // The key pair goes through the environment, not the command line that `ps` shows.
    env: { ...process.env, LIVEKIT_KEYS: `${apiKey}: ${apiSecret}` },
  });
  let exited = null;
  child.once('exit', (code) => { exited = code ?? -1; });
  const httpUrl = `http://127.0.0.1:${port}`;
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if (exited !== null) throw new Error(`LiveKit exited with ${exited}; log: ${logFile}`);
    try {
      const res = await fetch(httpUrl, { signal: AbortSignal.timeout(1000) });
      if (res.ok) break;
    } catch { /* not up yet */ }
    if (Date.now() > deadline) {
      child.kill('SIGKILL');
      throw new Error(`LiveKit did not answer on ${port} within ${timeoutMs} ms; log: ${logFile}`);
    }
    await new Promise((r) => setTimeout(r, 150));
  }
  return {
    url: `ws://127.0.0.1:${port}`,
    httpUrl,
    apiKey,
    apiSecret,
    logFile,
    pid: child.pid,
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
