import fc from 'fast-check';
import { find } from 'linkifyjs';
import { describe, expect, it } from 'vitest';
import { detectLinks, LINK_SCHEMES, mayHoldLink } from './detectLinks';

const links = (text: string) => detectLinks(text).filter((s) => s.type === 'link').map((s) => (s.type === 'link' ? s.href : ''));

describe('detectLinks', () => {
  it.each([
    ['https address', 'see https://example.org/a?b=1 now', ['https://example.org/a?b=1']],
    ['upper-case scheme', 'HTTP://EXAMPLE.ORG', ['HTTP://EXAMPLE.ORG']],
    ['ftp', 'ftp://files.example.org/x', ['ftp://files.example.org/x']],
    ['magnet', 'get magnet:?xt=urn:btih:abc123', ['magnet:?xt=urn:btih:abc123']],
    ['written mailto', 'mailto:bob@example.org', ['mailto:bob@example.org']],
    ['bare e-mail', 'write to bob@example.org.', ['mailto:bob@example.org']],
    ['bare domain', 'visit example.org or www.example.org', []],
    ['user id', 'ping @alice:example.org', []],
    ['script scheme', 'javascript:alert(1)', []],
    ['trailing punctuation', '(https://example.org/x).', ['https://example.org/x']],
  ])('%s', (_name, text, expected) => {
    expect(links(text)).toEqual(expected);
  });

  it('keeps the text around links whole', () => {
    const text = 'a https://x.example b c@d.org e.org';
    const segments = detectLinks(text);
    expect(segments.map((s) => s.text).join('')).toBe(text);
    expect(segments).toEqual([
      { type: 'text', text: 'a ' },
      { type: 'link', text: 'https://x.example', href: 'https://x.example' },
      { type: 'text', text: ' b ' },
      { type: 'link', text: 'c@d.org', href: 'mailto:c@d.org' },
      { type: 'text', text: ' e.org' },
    ]);
  });

  it('gives nothing for an empty text', () => {
    expect(detectLinks('')).toEqual([]);
  });

  it('answers as the detector does for every text, waking it only when a link may be there', () => {
    // The detector's own answer: every match it finds, kept by the same rule.
    const byDetector = (text: string) =>
      find(text)
        .filter((m) => m.type === 'email' || (m.type === 'url' && LINK_SCHEMES.some((scheme) => m.value.toLowerCase().startsWith(`${scheme}:`))))
        .map((m) => m.value);
    detectLinks('magnet:?xt=1'); // registers the magnet scheme with the detector first
    const piece = fc.oneof(
      fc.string({ unit: 'grapheme', maxLength: 6 }),
      fc.constantFrom('https://example.org/a', 'HTTP:', 'ftp:', 'mailto:', 'magnet:?xt=1', 'bob@example.org', 'Bob@Example.ORG', 'a@1.io', 'a@localhost', '@alice:example.org', '#room:example.org', '@', ':', '.', '/', '＠', '：', 'www.example.org', ' ', '\n', 'x', 'org'),
    );
    fc.assert(
      fc.property(fc.array(piece, { maxLength: 12 }), (pieces) => {
        const text = pieces.join('');
        const segments = detectLinks(text);
        expect(segments.map((s) => s.text).join('')).toBe(text);
        expect(segments.filter((s) => s.type === 'link').map((s) => s.text)).toEqual(byDetector(text));
        if (!mayHoldLink(text)) expect(segments).toEqual(text === '' ? [] : [{ type: 'text', text }]);
      }),
      { numRuns: 1000 },
    );
  });

  it.each([
    ['a mention', 'ping @alice:example.org', false],
    ['a time', 'at 10:40', false],
    ['a room alias', 'join #room:example.org', false],
    ['an address', 'bob@example.org', true],
    ['a scheme in capitals', 'HTTPS://X', true],
    ['a scheme inside a word', 'xhttp:', true],
  ])('%s may hold a link: %s', (_name, text, expected) => {
    expect(mayHoldLink(text)).toBe(expected);
  });
});
