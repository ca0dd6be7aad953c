// A loopback HTTP proxy in front of a homeserver that records every request
// it forwards (method, path, status, and the JSON body of chosen paths), so a
// test can count exactly what the server received. It can also inject faults:
// refuse connections as a stopped server would, answer 500 or 429, or add
// latency each way; a fault may be limited to paths matching a pattern.
import { createServer, request as httpRequest } from 'node:http';

/**
 * @typedef {{ mode: 'none' }
 *   | { mode: 'down', match?: RegExp }
 *   | { mode: 'status', status: number, retryAfterMs?: number, match?: RegExp }
 *   | { mode: 'latency', ms: number, match?: RegExp }} Fault
 */

const CORS_HEADERS = { 'access-control-allow-origin': '*', 'access-control-allow-headers': '*', 'access-control-allow-methods': '*' };

/** Whether `fault` applies to a request for `path` (the path without its query). */
export function faultApplies(fault, path) {
  if (fault.mode === 'none') return false;
  return fault.match ? fault.match.test(path) : true;
}

/** The answer a status fault gives: Matrix's error shape, and retry_after_ms for 429. */
export function faultAnswer(fault) {
  const errcode = fault.status === 429 ? 'M_LIMIT_EXCEEDED' : 'M_UNKNOWN';
  const body = { errcode, error: `injected ${fault.status}` };
  if (fault.status === 429 && fault.retryAfterMs !== undefined) body.retry_after_ms = fault.retryAfterMs;
  const headers = { 'content-type': 'application/json', ...CORS_HEADERS };
  if (fault.status === 429 && fault.retryAfterMs !== undefined) headers['retry-after'] = String(Math.ceil(fault.retryAfterMs / 1000));
  return { status: fault.status, headers, body: JSON.stringify(body) };
}

const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * @param {{ target: string, recordBodies?: (path: string) => boolean, port?: number }} options
 */
export async function startRecordingProxy({ target, recordBodies = () => false, port: wantedPort = 0 }) {
  const upstream = new URL(target);
  /** @type {{ method: string, path: string, status: number, at: number, body?: unknown, response?: unknown, fault?: string }[]} */
  const records = [];
  /** @type {Fault} */
  let fault = { mode: 'none' };
  const sockets = new Set();

  const server = createServer((req, res) => {
    const chunks = [];
    req.on('data', (chunk) => chunks.push(chunk));
    req.on('end', async () => {
      const body = Buffer.concat(chunks);
      const path = req.url ?? '/';
      const bare = path.split('?')[0];
      const record = { method: req.method ?? 'GET', path, status: 0, at: Date.now() };
      const keepBodies = recordBodies(bare);
      if (keepBodies && body.length) record.body = parseJson(body);
      records.push(record);

      const active = fault;
      // Preflights pass untouched unless the server is down: a browser would otherwise report a CORS failure, not the fault.
      if (faultApplies(active, bare) && (req.method !== 'OPTIONS' || active.mode === 'down')) {
        record.fault = active.mode;
        if (active.mode === 'down') {
          record.status = -1;
          req.socket.destroy();
          return;
        }
        if (active.mode === 'status') {
          const answer = faultAnswer(active);
          record.status = answer.status;
          res.writeHead(answer.status, answer.headers);
          res.end(answer.body);
          return;
        }
        if (active.mode === 'latency') await delay(active.ms);
      }

      const headers = { ...req.headers, host: upstream.host };
      const forward = httpRequest(
        { protocol: upstream.protocol, hostname: upstream.hostname, port: upstream.port, method: req.method, path, headers },
        async (answer) => {
          record.status = answer.statusCode ?? 0;
          const answerChunks = [];
          answer.on('data', (chunk) => answerChunks.push(chunk));
          await new Promise((resolve) => answer.on('end', resolve));
          if (active.mode === 'latency' && faultApplies(active, bare)) await delay(active.ms);
          const all = Buffer.concat(answerChunks);
          if (keepBodies && all.length) record.response = parseJson(all);
          if (res.destroyed) return;
          res.writeHead(answer.statusCode ?? 502, answer.headers);
          res.end(all);
        },
      );
      forward.on('error', () => {
        record.status = 502;
        if (!res.headersSent) res.writeHead(502, { 'content-type': 'application/json', ...CORS_HEADERS });
        res.end(JSON.stringify({ errcode: 'M_UNKNOWN', error: 'upstream unreachable' }));
      });
      forward.end(body);
    });
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });

  await new Promise((resolve) => server.listen(wantedPort, '127.0.0.1', resolve));
  const { port } = /** @type {import('node:net').AddressInfo} */ (server.address());
  return {
    url: `http://127.0.0.1:${port}`,
    records,
    /** Sets the fault for requests from now on; 'down' also drops the open connections (a long-polling sync among them). */
    setFault(next) {
      fault = next;
      if (next.mode === 'down') {
        for (const socket of sockets) socket.destroy();
      }
    },
    clearFault() {
      fault = { mode: 'none' };
    },
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections?.();
        server.close(() => resolve(undefined));
      }),
  };
}

function parseJson(buffer) {
  try {
    return JSON.parse(buffer.toString('utf8'));
  } catch {
    return buffer.toString('utf8');
  }
}
