import { connect } from 'node:net';
import { afterEach, describe, expect, it } from 'vitest';
import { extractLinks, parseMail, startSmtpSink } from './smtp-sink.mjs';

const LINK = 'http://127.0.0.1:8008/_synapse/client/password_reset/email/submit_token?token=abc&client_secret=s3&sid=42';

const QP_HREF = LINK.replace(/&/g, '&amp;').replace(/=/g, '=3D');

// Shaped like the multipart mails a homeserver's mailer sends.
const MAIL = [
  'From: Test <noreply@localhost>',
  'To: alice@example.org',
  'Subject: =?utf-8?b?W2xvY2FsaG9zdF0gUGFzc3dvcmQgcmVzZXQg4pyT?=',
  'MIME-Version: 1.0',
  'Content-Type: multipart/alternative;',
  ' boundary="===BOUNDARY=="',
  '',
  '--===BOUNDARY==',
  'Content-Type: text/plain; charset="utf-8"',
  'Content-Transfer-Encoding: base64',
  '',
  Buffer.from(`Click the link below:\r\n\r\n${LINK}\r\n\r\nThanks ✓\r\n`).toString('base64').replace(/(.{76})/g, '$1\r\n'),
  '--===BOUNDARY==',
  'Content-Type: text/html; charset="utf-8"',
  'Content-Transfer-Encoding: quoted-printable',
  '',
  `<a href=3D"${QP_HREF.slice(0, 60)}=\r\n${QP_HREF.slice(60)}">reset</a> caf=C3=A9`,
  '--===BOUNDARY==--',
  '',
].join('\r\n');

function send(port, lines) {
  return new Promise((resolve, reject) => {
    const socket = connect(port, '127.0.0.1');
    const replies = [];
    let step = 0;
    socket.setEncoding('utf8');
    socket.on('data', (chunk) => {
      replies.push(...chunk.trim().split('\r\n'));
      // One command per final reply line ("250 ", not "250-").
      if (!/^\d{3} /m.test(chunk.split('\r\n').filter(Boolean).pop() ?? '')) return;
      if (step < lines.length) socket.write(lines[step++] + '\r\n');
      else socket.end();
    });
    socket.on('end', () => resolve(replies));
    socket.on('error', reject);
  });
}

let sink;
afterEach(async () => {
  await sink?.stop();
  sink = undefined;
});

describe('SMTP sink', () => {
  it('accepts a mail over SMTP and decodes its parts, subject and links', async () => {
    sink = await startSmtpSink();
    const waiting = sink.waitForMail((m) => m.to.includes('alice@example.org'), { timeoutMs: 5000 });
    const body = `${MAIL}\r\n..a dot-stuffed line\r\n.`;
    const replies = await send(sink.port, ['EHLO test', 'MAIL FROM:<noreply@localhost>', 'RCPT TO:<alice@example.org>', 'DATA', body, 'QUIT']);
    expect(replies[0]).toMatch(/^220 /);
    expect(replies).toContain('250 2.0.0 queued');
    const mail = await waiting;
    expect(mail.from).toBe('noreply@localhost');
    expect(mail.subject).toBe('[localhost] Password reset ✓');
    expect(mail.text).toContain('Thanks ✓');
    expect(mail.html).toContain('café');
    expect(mail.links).toEqual([LINK]);
    expect(extractLinks(mail.html)).toEqual([LINK]);
    expect(mail.raw).toContain('\r\n.a dot-stuffed line');
  });

  it('times out when no matching mail arrives', async () => {
    sink = await startSmtpSink();
    await expect(sink.waitForMail(() => true, { timeoutMs: 50 })).rejects.toThrow(/no matching mail/);
  });

  it('reads a plain single-part mail', () => {
    const mail = parseMail('Subject: hi\r\nContent-Type: text/plain\r\n\r\nsee https://example.org/x.', { from: 'a@b', to: ['c@d'] });
    expect(mail).toMatchObject({ subject: 'hi', text: 'see https://example.org/x.', links: ['https://example.org/x.'] });
  });
});
