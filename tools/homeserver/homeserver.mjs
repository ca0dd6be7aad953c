// Local Synapse harness: writes a config, starts the server on 127.0.0.1,
// waits until it answers, registers users through the shared-secret admin API.
import { spawn, execFileSync } from 'node:child_process';
import { createHmac, randomBytes } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, writeFileSync, rmSync, openSync } from 'node:fs';
import { createServer } from 'node:net';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const ROOT = resolve(here, '../..');
export const VENV = process.env.VEYRA_SYNAPSE_VENV || join(ROOT, '.cache/synapse-venv');
export const SERVER_NAME = 'localhost';

/** Rate limits loose enough that tests never hit them unless they ask to. */
const RELAXED = { per_second: 10000, burst_count: 100000 };
const RATE_LIMIT_KEYS = [
  'rc_message', 'rc_registration', 'rc_registration_token_validity', 'rc_joins_per_room',
  'rc_3pid_validation', 'rc_invites', 'rc_admin_redaction', 'rc_third_party_invite',
  'rc_federation', 'rc_presence', 'rc_delayed_event_mgmt', 'rc_reports', 'rc_room_creation',
  'rc_media_create', 'rc_send_to_device', 'rc_key_requests',
];

export function defaultRateLimits() {
  const limits = {};
  for (const key of RATE_LIMIT_KEYS) limits[key] = { ...RELAXED };
  limits.rc_federation = { window_size: 1000, sleep_limit: 10000, sleep_delay: 1, reject_limit: 10000, concurrent: 1000 };
  limits.rc_login = { address: { ...RELAXED }, account: { ...RELAXED }, failed_attempts: { ...RELAXED } };
  limits.rc_joins = { local: { ...RELAXED }, remote: { ...RELAXED } };
  limits.rc_invites = { per_room: { ...RELAXED }, per_user: { ...RELAXED }, per_issuer: { ...RELAXED } };
  limits.rc_presence = { per_user: { ...RELAXED } };
  return limits;
}

/** True when nothing listens on 127.0.0.1:port. */
export function portIsFree(port) {
  return new Promise((res) => {
    const srv = createServer();
    srv.once('error', () => res(false));
    srv.listen(port, '127.0.0.1', () => srv.close(() => res(true)));
  });
}

/** A port the kernel considers free right now. */
export function freePort() {
  return new Promise((res, rej) => {
    const srv = createServer();
    srv.once('error', rej);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => res(port));
    });
  });
}

function deepMerge(base, extra) {
  if (!extra) return base;
  const out = { ...base };
  for (const [k, v] of Object.entries(extra)) {
    out[k] = v && typeof v === 'object' && !Array.isArray(v) && base[k] && typeof base[k] === 'object' ? deepMerge(base[k], v) : v;
  }
  return out;
}

function readOrCreateSecret(file, bytes = 32) {
  if (existsSync(file)) return readFileSync(file, 'utf8').trim();
  const secret = randomBytes(bytes).toString('hex');
  writeFileSync(file, secret + '\n', { mode: 0o600 });
  return secret;
}

/** Writes homeserver.yaml (JSON is valid YAML) and the files it points at. */
export function writeConfig({ dataDir, port, rateLimits, extraConfig }) {
  mkdirSync(join(dataDir, 'media'), { recursive: true });
  const sharedSecret = readOrCreateSecret(join(dataDir, 'registration_shared_secret'));
  const signingKey = join(dataDir, 'signing.key');
  if (!existsSync(signingKey)) {
    const seed = randomBytes(32).toString('base64').replace(/=+$/, '');
    writeFileSync(signingKey, `ed25519 a_${randomBytes(2).toString('hex')} ${seed}\n`, { mode: 0o600 });
  }
  const logFile = join(dataDir, 'homeserver.log');
  const logConfig = join(dataDir, 'log.config.yaml');
  writeFileSync(logConfig, JSON.stringify({
    version: 1,
    formatters: { precise: { format: '%(asctime)s - %(name)s - %(lineno)d - %(levelname)s - %(request)s - %(message)s' } },
    handlers: { file: { class: 'logging.FileHandler', formatter: 'precise', filename: logFile, encoding: 'utf8' } },
    loggers: { 'synapse.storage.SQL': { level: 'WARNING' }, 'twisted': { level: 'WARNING' } },
    root: { level: 'INFO', handlers: ['file'] },
    disable_existing_loggers: false,
  }, null, 2));

  const config = deepMerge({
    server_name: SERVER_NAME,
    public_baseurl: `http://127.0.0.1:${port}/`,
    listeners: [{ port, bind_addresses: ['127.0.0.1'], type: 'http', tls: false, x_forwarded: false, resources: [{ names: ['client', 'openid'], compress: false }] }],
    database: { name: 'sqlite3', args: { database: join(dataDir, 'homeserver.db') } },
    log_config: logConfig,
    media_store_path: join(dataDir, 'media'),
    signing_key_path: signingKey,
    registration_shared_secret: sharedSecret,
    macaroon_secret_key: readOrCreateSecret(join(dataDir, 'macaroon_secret')),
    form_secret: readOrCreateSecret(join(dataDir, 'form_secret')),
    report_stats: false,
    enable_registration: false,
    trusted_key_servers: [],
    suppress_key_server_warning: true,
    enable_authenticated_media: true,
    url_preview_enabled: false,
    allow_public_rooms_without_auth: true,
    room_list_publication_rules: [{ action: 'allow' }],
    user_directory: { enabled: true, search_all_users: true },
    presence: { enabled: true },
    refreshable_access_token_lifetime: '5m',
    refresh_token_lifetime: '24h',
    login_via_existing_session: { enabled: true, require_ui_auth: false, token_timeout: '5m' },
    ui_auth: { session_timeout: '5m' },
    max_upload_size: '100M',
    ...defaultRateLimits(),
    ...(rateLimits ?? {}),
  }, extraConfig);
  const configFile = join(dataDir, 'homeserver.yaml');
  writeFileSync(configFile, JSON.stringify(config, null, 2));
  return { configFile, logFile, sharedSecret };
}

async function waitReady(url, child, logFile, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  let exited = null;
  child?.once('exit', (code) => { exited = code; });
  while (Date.now() < deadline) {
    if (exited !== null) throw new Error(`Synapse exited with ${exited} before answering; log: ${logFile}\n${tail(logFile)}`);
    try {
      const res = await fetch(`${url}/_matrix/client/versions`, { signal: AbortSignal.timeout(2000) });
      if (res.ok) return;
    } catch { /* not up yet */ }
    await new Promise((r) => setTimeout(r, 150));
  }
  throw new Error(`Synapse did not answer within ${timeoutMs} ms; log: ${logFile}\n${tail(logFile)}`);
}

export function tail(file, lines = 40) {
  try {
    return readFileSync(file, 'utf8').split('\n').slice(-lines).join('\n');
  } catch {
    return '(no log)';
  }
}

/**
 * Starts Synapse. `port` 0 picks a free port. `fresh` wipes the data folder
 * first. Returns a handle with the URL, the admin secret and `stop()`.
 */
export async function startHomeserver({
  port = 8008,
  dataDir = join(ROOT, '.cache/homeserver'),
  fresh = false,
  rateLimits,
  extraConfig,
  detached = false,
  timeoutMs = 90000,
} = {}) {
  ensureInstalled();
  if (port === 0) port = await freePort();
  else if (!(await portIsFree(port))) throw new Error(`port ${port} on 127.0.0.1 is already in use`);
  if (fresh) rmSync(dataDir, { recursive: true, force: true });
  mkdirSync(dataDir, { recursive: true });
  const { configFile, logFile, sharedSecret } = writeConfig({ dataDir, port, rateLimits, extraConfig });
  const out = openSync(join(dataDir, 'stdout.log'), 'a');
  const child = spawn(join(VENV, 'bin/python'), ['-m', 'synapse.app.homeserver', '-c', configFile], {
    cwd: dataDir,
    stdio: ['ignore', out, out],
    detached,
    env: { ...process.env, SYNAPSE_ASYNC_IO_REACTOR: '0' },
  });
  if (detached) child.unref();
  const url = `http://127.0.0.1:${port}`;
  try {
    await waitReady(url, child, logFile, timeoutMs);
  } catch (err) {
    try { child.kill('SIGKILL'); } catch { /* already gone */ }
    throw err;
  }
  writeFileSync(join(dataDir, 'url'), url);
  writeFileSync(join(dataDir, 'harness.pid'), String(child.pid));
  const handle = {
    url, port, dataDir, logFile, configFile, sharedSecret, serverName: SERVER_NAME, pid: child.pid,
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      const exited = new Promise((r) => child.once('exit', r));
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 10000);
      await exited;
      clearTimeout(timer);
    },
  };
  return handle;
}

/** Stops a server started with `detached` by the pid file in its data folder. */
export async function stopHomeserver(dataDir = join(ROOT, '.cache/homeserver')) {
  const pidFile = join(dataDir, 'harness.pid');
  if (!existsSync(pidFile)) return false;
  const pid = Number(readFileSync(pidFile, 'utf8').trim());
  try { process.kill(pid, 'SIGTERM'); } catch { rmSync(pidFile, { force: true }); return false; }
  for (let i = 0; i < 200; i++) {
    try { process.kill(pid, 0); } catch { rmSync(pidFile, { force: true }); return true; }
    await new Promise((r) => setTimeout(r, 50));
  }
  try { process.kill(pid, 'SIGKILL'); } catch { /* gone */ }
  rmSync(pidFile, { force: true });
  return true;
}

export function ensureInstalled() {
  if (!existsSync(join(VENV, 'bin/python'))) {
    execFileSync('bash', [join(here, 'install.sh')], { stdio: 'inherit' });
  }
}

/**
 * Registers a user through the shared-secret admin API and returns its
 * access token and ids. `hs` needs `url` and `sharedSecret`.
 */
export async function registerUser(hs, { username, password, admin = false, displayname }) {
  const endpoint = `${hs.url}/_synapse/admin/v1/register`;
  const nonceRes = await fetch(endpoint);
  if (!nonceRes.ok) throw new Error(`nonce request failed: ${nonceRes.status}`);
  const { nonce } = await nonceRes.json();
  const mac = createHmac('sha1', hs.sharedSecret)
    .update(`${nonce}\0${username}\0${password}\0${admin ? 'admin' : 'notadmin'}`)
    .digest('hex');
  const res = await fetch(endpoint, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ nonce, username, password, admin, mac, displayname }),
  });
  const body = await res.json();
  if (!res.ok) {
    const err = new Error(`register ${username} failed: ${res.status} ${body.errcode ?? ''} ${body.error ?? ''}`);
    err.errcode = body.errcode;
    throw err;
  }
  return { userId: body.user_id, accessToken: body.access_token, deviceId: body.device_id, username, password };
}

/** Reads the handle of a server started earlier into `dataDir`. */
export function handleFor(dataDir = join(ROOT, '.cache/homeserver')) {
  const url = readFileSync(join(dataDir, 'url'), 'utf8').trim();
  const sharedSecret = readFileSync(join(dataDir, 'registration_shared_secret'), 'utf8').trim();
  return { url, sharedSecret, dataDir, serverName: SERVER_NAME, logFile: join(dataDir, 'homeserver.log') };
}
