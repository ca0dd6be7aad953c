// A small SMTP server for tests: accepts every mail sent to it on loopback,
// keeps it in memory, and decodes the parts a test reads (subject, text,
// HTML, links). It speaks just enough SMTP for a homeserver's mailer: no
// TLS, no authentication, no relaying.
import { createServer } from 'node:net';

const CRLF = '\r\n';

/** Unfolds and splits a header block into lower-cased name → value. */
export function parseHeaders(block) {
  const headers = {};
  for (const line of block.replace(/\r\n[ \t]+/g, ' ').split(/\r\n/)) {
    const colon = line.indexOf(':');
    if (colon <= 0) continue;
    headers[line.slice(0, colon).trim().toLowerCase()] = line.slice(colon + 1).trim();
  }
  return headers;
}

function splitHeadersBody(raw) {
  const at = raw.indexOf(CRLF + CRLF);
  return at === -1 ? [raw, ''] : [raw.slice(0, at), raw.slice(at + 4)];
}

function param(value, name) {
  const m = new RegExp(`;\\s*${name}\\s*=\\s*(?:"([^"]*)"|([^;\\s]+))`, 'i').exec(value ?? '');
  return m ? (m[1] ?? m[2]) : undefined;
}

function decodeQuotedPrintable(text) {
  const bytes = [];
  const soft = text.replace(/=\r?\n/g, '');
  for (let i = 0; i < soft.length; i++) {
    if (soft[i] === '=' && /^[0-9A-F]{2}$/i.test(soft.slice(i + 1, i + 3))) {
      bytes.push(parseInt(soft.slice(i + 1, i + 3), 16));
      i += 2;
    } else {
      bytes.push(...Buffer.from(soft[i], 'utf8'));
    }
  }
  return Buffer.from(bytes);
}

function decodeBody(body, encoding, charset) {
  const enc = (encoding ?? '7bit').toLowerCase();
  const buf = enc === 'base64' ? Buffer.from(body.replace(/\s+/g, ''), 'base64') : enc === 'quoted-printable' ? decodeQuotedPrintable(body) : Buffer.from(body, 'binary');
  const label = (charset ?? 'utf-8').toLowerCase();
  try {
    return new TextDecoder(label).decode(buf);
  } catch {
    return buf.toString('utf8');
  }
}

/** "=?utf-8?b?...?=" and "=?utf-8?q?...?=" words in a header value. */
export function decodeHeaderWords(value) {
  return (value ?? '').replace(/=\?([^?]+)\?([bq])\?([^?]*)\?=/gi, (_m, charset, kind, text) =>
    kind.toLowerCase() === 'b'
      ? decodeBody(text, 'base64', charset)
      : decodeBody(text.replace(/_/g, ' '), 'quoted-printable', charset),
  );
}

/** The leaf parts of a MIME entity: { type, text }. */
export function mimeParts(raw) {
  const [head, body] = splitHeadersBody(raw);
  const headers = parseHeaders(head);
  const type = (headers['content-type'] ?? 'text/plain').split(';')[0].trim().toLowerCase();
  if (type.startsWith('multipart/')) {
    const boundary = param(headers['content-type'], 'boundary');
    if (!boundary) return [];
    const sections = body.split(`--${boundary}`).slice(1);
    const parts = [];
    for (const section of sections) {
      if (section.startsWith('--')) break;
      parts.push(...mimeParts(section.replace(/^\r\n/, '').replace(/\r\n$/, '')));
    }
    return parts;
  }
  return [{ type, text: decodeBody(body, headers['content-transfer-encoding'], param(headers['content-type'], 'charset')) }];
}

/** Every http(s) address in a text, HTML entities for "&" undone. */
export function extractLinks(text) {
  return [...new Set((text.match(/https?:\/\/[^\s"'<>]+/g) ?? []).map((l) => l.replace(/&amp;/g, '&')))];
}

export function parseMail(raw, envelope = { from: '', to: [] }) {
  const [head] = splitHeadersBody(raw);
  const headers = parseHeaders(head);
  const parts = mimeParts(raw);
  const text = parts.find((p) => p.type === 'text/plain')?.text ?? '';
  const html = parts.find((p) => p.type === 'text/html')?.text ?? '';
  return {
    from: envelope.from,
    to: envelope.to,
    headers,
    subject: decodeHeaderWords(headers.subject),
    text,
    html,
    links: extractLinks(text || html),
    raw,
    receivedAt: Date.now(),
  };
}

/**
 * Starts the sink on 127.0.0.1. `port` 0 picks a free one. Returns
 * { host, port, messages, waitForMail(match, opts), clear(), stop() }.
 */
export async function startSmtpSink({ port = 0, host = '127.0.0.1', hostname = 'smtp-sink.localhost' } = {}) {
  const messages = [];
  const waiters = new Set();
  const sockets = new Set();

  const deliver = (mail) => {
    messages.push(mail);
    for (const waiter of [...waiters]) waiter(mail);
  };

  const server = createServer((socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
    socket.on('error', () => socket.destroy());
    socket.setEncoding('binary');
    const reply = (line) => socket.write(line + CRLF);
    let buffer = '';
    let envelope = { from: '', to: [] };
    let data = null;

    reply(`220 ${hostname} ESMTP test sink`);
    socket.on('data', (chunk) => {
      buffer += chunk;
      for (;;) {
        if (data !== null) {
          const end = buffer.indexOf(`${CRLF}.${CRLF}`);
          const atStart = data === '' && buffer.startsWith(`.${CRLF}`);
          if (end === -1 && !atStart) return;
          const content = atStart ? '' : buffer.slice(0, end);
          buffer = atStart ? buffer.slice(3) : buffer.slice(end + 5);
          // Undo dot-stuffing; 8-bit bytes stay as they were sent until a part is decoded.
          deliver(parseMail(content.replace(/^\.\./gm, '.'), envelope));
          envelope = { from: '', to: [] };
          data = null;
          reply('250 2.0.0 queued');
          continue;
        }
        const nl = buffer.indexOf(CRLF);
        if (nl === -1) return;
        const line = buffer.slice(0, nl);
        buffer = buffer.slice(nl + 2);
        const verb = line.slice(0, 4).toUpperCase();
        if (verb === 'EHLO') {
          socket.write(`250-${hostname}${CRLF}250-8BITMIME${CRLF}250 SIZE 52428800${CRLF}`);
        } else if (verb === 'HELO') {
          reply(`250 ${hostname}`);
        } else if (verb === 'MAIL') {
          envelope = { from: (/<([^>]*)>/.exec(line) ?? [])[1] ?? '', to: [] };
          reply('250 2.1.0 ok');
        } else if (verb === 'RCPT') {
          envelope.to.push((/<([^>]*)>/.exec(line) ?? [])[1] ?? '');
          reply('250 2.1.5 ok');
        } else if (verb === 'DATA') {
          data = '';
          reply('354 end with <CRLF>.<CRLF>');
        } else if (verb === 'RSET') {
          envelope = { from: '', to: [] };
          reply('250 ok');
        } else if (verb === 'NOOP') {
          reply('250 ok');
        } else if (verb === 'QUIT') {
          reply('221 bye');
          socket.end();
          return;
        } else {
          reply('502 5.5.2 not implemented');
        }
      }
    });
  });

  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, resolve);
  });

  return {
    host,
    port: server.address().port,
    messages,
    clear() {
      messages.length = 0;
    },
    /** The first mail (already received or still to come) for which `match` is true. */
    waitForMail(match = () => true, { timeoutMs = 30_000 } = {}) {
      const found = messages.find(match);
      if (found) return Promise.resolve(found);
      return new Promise((resolve, reject) => {
        const waiter = (mail) => {
          if (!match(mail)) return;
          clearTimeout(timer);
          waiters.delete(waiter);
          resolve(mail);
        };
        const timer = setTimeout(() => {
          waiters.delete(waiter);
          reject(new Error(`no matching mail within ${timeoutMs} ms (${messages.length} received)`));
        }, timeoutMs);
        waiters.add(waiter);
      });
    },
    stop() {
      for (const socket of sockets) socket.destroy();
      return new Promise((resolve) => server.close(() => resolve()));
    },
  };
}
