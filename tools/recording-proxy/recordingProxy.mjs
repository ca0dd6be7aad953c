// A loopback HTTP proxy in front of a homeserver that records every request
// it forwards (method, path, status, and the JSON body of chosen paths), so a
// test can count exactly what the server received.
import { createServer, request as httpRequest } from 'node:http';

/**
 * @param {{ target: string, recordBodies?: (path: string) => boolean }} options
 */
export async function startRecordingProxy({ target, recordBodies = () => false }) {
  const upstream = new URL(target);
  /** @type {{ method: string, path: string, status: number, at: number, body?: unknown, response?: unknown }[]} */
  const records = [];

  const server = createServer((req, res) => {
    const chunks = [];
    req.on('data', (chunk) => chunks.push(chunk));
    req.on('end', () => {
      const body = Buffer.concat(chunks);
      const path = req.url ?? '/';
      const record = { method: req.method ?? 'GET', path, status: 0, at: Date.now() };
      const keepBodies = recordBodies(path.split('?')[0]);
      if (keepBodies && body.length) record.body = parseJson(body);
      records.push(record);

      const headers = { ...req.headers, host: upstream.host };
      const forward = httpRequest(
        { protocol: upstream.protocol, hostname: upstream.hostname, port: upstream.port, method: req.method, path, headers },
        (answer) => {
          record.status = answer.statusCode ?? 0;
          res.writeHead(answer.statusCode ?? 502, answer.headers);
          const answerChunks = [];
          answer.on('data', (chunk) => {
            if (keepBodies) answerChunks.push(chunk);
            res.write(chunk);
          });
          answer.on('end', () => {
            if (keepBodies && answerChunks.length) record.response = parseJson(Buffer.concat(answerChunks));
            res.end();
          });
        },
      );
      forward.on('error', () => {
        record.status = 502;
        if (!res.headersSent) res.writeHead(502, { 'content-type': 'application/json', 'access-control-allow-origin': '*' });
        res.end(JSON.stringify({ errcode: 'M_UNKNOWN', error: 'upstream unreachable' }));
      });
      forward.end(body);
    });
  });

  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = /** @type {import('node:net').AddressInfo} */ (server.address());
  return {
    url: `http://127.0.0.1:${port}`,
    records,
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
