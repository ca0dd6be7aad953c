// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { MatrixEvent } from 'matrix-js-sdk';
import { sanitizeCustomHtml } from '../../../shared/utils/sanitize';
import { parseMatrixToRoomEvent, parseMatrixToUser, stripReplyFallback } from '../../../entities/message';
import {
  buildTextMessageContent,
  decideEditSave,
  decideSendBlockReason,
  getConfirmedEventId,
  getEditCurrentText,
  getReplyPreview,
  getTextToSend,
  insertAtSelection,
  replyTargetFromEvent,
  type SendBlockFacts,
} from './composer';

const msg = (content: Record<string, unknown>, id: string | null = '$target', sender = '@bob:example.org') =>
  new MatrixEvent({ type: 'm.room.message', content, event_id: id ?? undefined, sender, room_id: '!r:example.org', origin_server_ts: 1 });

describe('getTextToSend', () => {
  it.each([
    ['  :agree: hi  ', '👍 hi'],
    [':party: time', ':party: time'],
    ['   ', null],
    ['', null],
  ])('%j → %j', (typed, sent) => {
    expect(getTextToSend(typed)).toBe(sent);
  });
});

describe('buildTextMessageContent', () => {
  it('sends a plain message as typed, without markup or mentions', () => {
    expect(buildTextMessageContent('<b>hi</b> @bob:example.org', { roomId: '!r:example.org' })).toEqual({
      msgtype: 'm.text',
      body: '<b>hi</b> @bob:example.org',
    });
  });

  it('builds a reply quoting every line of a two-line message', () => {
    const target = replyTargetFromEvent(msg({ msgtype: 'm.text', body: 'line one\nline two' }))!;
    const content = buildTextMessageContent('my <answer> & more', { roomId: '!r:example.org', reply: target, linkBase: 'https://link.example' });
    expect(content.body).toBe('> <@bob:example.org> line one\n> line two\n\nmy <answer> & more');
    expect(content['m.relates_to']).toEqual({ 'm.in_reply_to': { event_id: '$target' } });
    expect(content.format).toBe('org.matrix.custom.html');
    expect(content.formatted_body).toBe(
      '<mx-reply><blockquote><a href="https://link.example/!r%3Aexample.org/%24target">In reply to</a> ' +
        '<a href="https://link.example/%40bob%3Aexample.org">@bob:example.org</a><br>line one<br>line two</blockquote></mx-reply>' +
        'my &lt;answer&gt; &amp; more',
    );
    // Receivers: the quote is dropped from both forms.
    expect(stripReplyFallback(content.body as string)).toBe('my <answer> & more');
    expect(sanitizeCustomHtml(content.formatted_body as string)).toBe('my &lt;answer&gt; &amp; more');
  });

  it('escapes and encodes a hostile sender id in the fallback', () => {
    const target = replyTargetFromEvent(msg({ msgtype: 'm.text', body: '<img src=x onerror=alert(1)>' }, '$t"x', '@"><script>x</script>:evil.example'))!;
    const html = buildTextMessageContent('ok', { roomId: '!r:x', reply: target, linkBase: 'https://link.example' }).formatted_body as string;
    expect(html).not.toMatch(/<script|<img|"><|onerror=alert\(1\)>/);
    const doc = new DOMParser().parseFromString(html, 'text/html');
    const links = Array.from(doc.querySelectorAll('a'));
    expect(links).toHaveLength(2);
    expect(links[1].textContent).toBe('@"><script>x</script>:evil.example');
    expect(parseMatrixToUser(links[1].getAttribute('href')!, ['link.example'])).toBe('@"><script>x</script>:evil.example');
    expect(parseMatrixToRoomEvent(links[0].getAttribute('href')!, ['link.example'])?.eventId).toBe('$t"x');
    expect(doc.querySelector('blockquote')?.textContent).toContain('<img src=x onerror=alert(1)>');
  });

  it('quotes an empty target body as an empty first line', () => {
    const target = { eventId: '$t', senderId: '@bob:x', body: '' };
    expect(buildTextMessageContent('yes', { roomId: '!r:x', reply: target }).body).toBe('> <@bob:x> \n\nyes');
  });
});

describe('getConfirmedEventId', () => {
  it('takes a confirmed id and refuses anything else', () => {
    expect(getConfirmedEventId({ event_id: '$abc' })).toBe('$abc');
    for (const bad of [{}, { event_id: '~local' }, { event_id: 5 }, null, undefined]) {
      expect(() => getConfirmedEventId(bad)).toThrow('Homeserver did not return a valid event_id');
    }
  });
});

describe('edits', () => {
  const original = msg({ msgtype: 'm.notice', body: 'hello' }, '$m', '@me:x');

  it.each([
    ['changed', 'hello world', { action: 'send', content: {
      msgtype: 'm.notice',
      body: '* hello world',
      'm.new_content': { msgtype: 'm.notice', body: 'hello world' },
      'm.relates_to': { event_id: '$m', rel_type: 'm.replace' },
    } }],
    ['changed, trimmed', '  hi :agree:  ', { action: 'send', content: {
      msgtype: 'm.notice',
      body: '* hi :agree:',
      'm.new_content': { msgtype: 'm.notice', body: 'hi :agree:' },
      'm.relates_to': { event_id: '$m', rel_type: 'm.replace' },
    } }],
    ['only white space differs', '  hello \n', { action: 'close' }],
    ['blank', '   ', { action: 'none' }],
  ])('%s', (_name, text, decision) => {
    expect(decideEditSave(original, text)).toEqual(decision);
  });

  it('does nothing for an event without an id', () => {
    const local = msg({ msgtype: 'm.text', body: 'x' }, null);
    expect(decideEditSave(local, 'y')).toEqual({ action: 'none' });
  });

  it('starts from the shown text', () => {
    expect(getEditCurrentText(original)).toBe('hello');
    expect(getEditCurrentText(original, { msgtype: 'm.text', body: 'edited once' })).toBe('edited once');
    expect(getEditCurrentText(msg({ body: '* x', 'm.new_content': { body: 'x' } }))).toBe('x');
    expect(getEditCurrentText(msg({ msgtype: 'm.image' }))).toBe('');
    // Compared with the shown text, an unchanged second edit sends nothing.
    expect(decideEditSave(original, 'edited once', { body: 'edited once' })).toEqual({ action: 'close' });
  });

  it('defaults the msgtype to m.text', () => {
    const d = decideEditSave(msg({ body: 'x' }), 'y');
    expect(d.action === 'send' && d.content.msgtype).toBe('m.text');
  });
});

describe('decideSendBlockReason', () => {
  const ok: SendBlockFacts = { clientReady: true, membership: 'join', isDirect: true, guessedPartnerId: '@bob:x', myUserId: '@me:x', joinedMemberCount: 2 };
  it.each([
    ['ready', ok, null],
    ['before the initial sync', { ...ok, clientReady: false, membership: null }, 'initial-sync'],
    ['no room', { ...ok, membership: null }, 'not-joined'],
    ['invited', { ...ok, membership: 'invite' }, 'not-joined'],
    ['partner not joined yet', { ...ok, joinedMemberCount: 1 }, 'recipient-not-joined'],
    ['chat with oneself', { ...ok, guessedPartnerId: '@me:x', joinedMemberCount: 1 }, null],
    ['group with one member', { ...ok, isDirect: false, joinedMemberCount: 1 }, null],
  ])('%s', (_name, facts, reason) => {
    expect(decideSendBlockReason(facts)).toBe(reason);
  });
});

describe('composer helpers', () => {
  it.each([
    ['hello world', 6, 11, 'hello :agree:', 13],
    ['hello', 5, 5, 'hello:agree:', 12],
    ['ab', 1, 1, 'a:agree:b', 8],
    ['ab', null, null, 'ab:agree:', 9],
    ['ab', 7, 9, 'ab:agree:', 9],
  ])('insert into %j at %s–%s', (text, start, end, out, caret) => {
    expect(insertAtSelection(text, ':agree:', start, end)).toEqual({ text: out, caret });
  });

  it.each([
    ['Bob', '@bob:x', 'short', { title: { key: 'message.replying_to', values: { sender: 'Bob' } }, snippet: 'short' }],
    [null, '@bob:x', 'x'.repeat(101), { title: { key: 'message.replying_to', values: { sender: 'bob' } }, snippet: `${'x'.repeat(100)}...` }],
    [null, '', 'x'.repeat(100), { title: { key: 'message.replying_to', values: { sender: { key: 'message.unknown_sender' } } }, snippet: 'x'.repeat(100) }],
  ])('reply preview %#', (name, sender, body, preview) => {
    expect(getReplyPreview(name, sender, body)).toEqual(preview);
  });
});
