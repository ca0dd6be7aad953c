import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { buildForwardContent, escapeForwardHtml, filterForwardRooms, type ForwardSource } from './rules';

const source = (content: Record<string, unknown>, shownBody = String(content.body ?? '')): ForwardSource => ({
  roomId: '!from:x',
  eventId: '$ev',
  senderId: '@bob:x',
  senderName: 'Bob <the builder>',
  content,
  shownBody,
});
const meta = { from_room: '!from:x', event_id: '$ev', sender_id: '@bob:x', sender_name: 'Bob <the builder>' };

describe('forward content', () => {
  it('a text becomes a quote naming the sender, with markup shown as characters', () => {
    expect(buildForwardContent(source({ msgtype: 'm.text', body: 'see <b>this</b> & "that"' }))).toEqual({
      msgtype: 'm.text',
      body: 'Forwarded from Bob <the builder>:\nsee <b>this</b> & "that"',
      format: 'org.matrix.custom.html',
      formatted_body:
        '<blockquote><strong>Forwarded from Bob &lt;the builder&gt;</strong><br/>see &lt;b&gt;this&lt;/b&gt; &amp; &quot;that&quot;</blockquote>',
      'veyra.forwarded': meta,
    });
  });

  it('a text forwards what its bubble showed (an edit, a reply without its quote), not the original body', () => {
    const content = buildForwardContent(source({ msgtype: 'm.text', body: '> <@a:x> q\n\noriginal typo' }, 'fixed text'));
    expect(content.body).toBe('Forwarded from Bob <the builder>:\nfixed text');
  });

  it.each(['m.image', 'm.file', 'm.video', 'm.audio'])('%s is copied whole, its relation and edit left out', (msgtype) => {
    const file = { url: 'mxc://x/ciphertext', key: { k: 'secret', alg: 'A256CTR' }, iv: 'iv', hashes: { sha256: 'h' }, v: 'v2' };
    const original = {
      msgtype,
      body: 'photo.png',
      file,
      info: { mimetype: 'image/png', size: 10, w: 4, h: 3 },
      'm.relates_to': { 'm.in_reply_to': { event_id: '$x' } },
      'm.new_content': { msgtype, body: 'x' },
    };
    const content = buildForwardContent(source(original));
    expect(content).toEqual({ msgtype, body: 'photo.png', file, info: original.info, 'veyra.forwarded': meta });
    // A deep copy: changing it leaves the source event's content alone.
    (content.file as { key: { k: string } }).key.k = 'changed';
    expect(file.key.k).toBe('secret');
  });

  it('escapes the five characters', () => {
    expect(escapeForwardHtml(`&<>"'`)).toBe('&amp;&lt;&gt;&quot;&#039;');
  });

  it('for any sender name and body the quote carries no markup of theirs', () => {
    fc.assert(
      fc.property(fc.string(), fc.string(), (name, body) => {
        const content = buildForwardContent({ ...source({ msgtype: 'm.text', body }), senderName: name, shownBody: body });
        const html = content.formatted_body as string;
        const inner = html.slice('<blockquote><strong>'.length, -'</blockquote>'.length).replace('</strong><br/>', '');
        expect(inner).not.toMatch(/[<>"']/);
        expect(content.body).toBe(`Forwarded from ${name}:\n${body}`);
      }),
    );
  });

  it('copies any media content without sharing objects or throwing', () => {
    fc.assert(
      fc.property(fc.dictionary(fc.string(), fc.jsonValue()), fc.constantFrom('m.image', 'm.file'), (extra, msgtype) => {
        const original = { ...extra, msgtype };
        const content = buildForwardContent(source(original));
        expect(content.msgtype).toBe(msgtype);
        expect(content['m.relates_to']).toBeUndefined();
        expect(content['veyra.forwarded']).toEqual(meta);
        for (const [key, value] of Object.entries(content)) {
          if (typeof value === 'object' && value !== null && key !== 'veyra.forwarded') expect(value).not.toBe(original[key as keyof typeof original]);
        }
      }),
    );
  });
});

describe('forward room search', () => {
  const rooms = [
    { roomId: '!abc:x', name: 'Family' },
    { roomId: '!def:x', name: '' },
    { roomId: '!ghi:x', name: 'Work Chat' },
  ];
  it.each([
    ['', ['!abc:x', '!def:x', '!ghi:x']],
    ['fam', ['!abc:x']],
    ['CHAT', ['!ghi:x']],
    ['!def', ['!def:x']],
    ['!abc', []],
    ['nothing', []],
  ])('"%s"', (query, expected) => {
    expect(filterForwardRooms(rooms, query).map((r) => r.roomId)).toEqual(expected);
  });
});
