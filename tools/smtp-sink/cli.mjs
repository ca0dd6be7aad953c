#!/usr/bin/env node
// Runs the SMTP sink on its own, for trying mail by hand:
//   node tools/smtp-sink/cli.mjs [--port 2525] [--http-port 2526]
// Captured mails are printed as they arrive and served as JSON on
// http://127.0.0.1:<http-port>/messages (loopback only).
import { createServer } from 'node:http';
import { startSmtpSink } from './smtp-sink.mjs';

const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i !== -1 && process.argv[i + 1] ? Number(process.argv[i + 1]) : fallback;
};

const sink = await startSmtpSink({ port: arg('--port', 2525) });
const http = createServer((req, res) => {
  if (req.method === 'GET' && req.url === '/messages') {
    res.writeHead(200, { 'content-type': 'application/json' });
    res.end(JSON.stringify(sink.messages.map(({ raw: _raw, ...mail }) => mail), null, 2));
  } else if (req.method === 'DELETE' && req.url === '/messages') {
    sink.clear();
    res.writeHead(204).end();
  } else {
    res.writeHead(404).end();
  }
});
await new Promise((resolve) => http.listen(arg('--http-port', 2526), '127.0.0.1', resolve));
console.log(`smtp sink on 127.0.0.1:${sink.port}, mails at http://127.0.0.1:${http.address().port}/messages`);

const seen = new Set();
setInterval(() => {
  for (const mail of sink.messages) {
    if (seen.has(mail)) continue;
    seen.add(mail);
    console.log(`[mail] to ${mail.to.join(', ')}: ${mail.subject}${mail.links.length ? `\n  ${mail.links.join('\n  ')}` : ''}`);
  }
}, 250).unref();

const stop = async () => {
  http.close();
  await sink.stop();
  process.exit(0);
};
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
