import fc from 'fast-check';
import { find } from 'linkifyjs';
import { describe, expect, it } from 'vitest';
import { detectLinks, LINK_SCHEMES } from './detectLinks';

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

  it('finds nothing the detector would keep in text without "@" or ":", and keeps every text whole', () => {
    const piece = fc.oneof(fc.string({ unit: 'grapheme' }), fc.constantFrom('https://example.org/a', 'bob@example.org', 'magnet:?xt=1', '＠', '：', 'www.example.org', ' '));
    fc.assert(
      fc.property(fc.array(piece, { maxLength: 12 }), (pieces) => {
        const text = pieces.join('');
        expect(detectLinks(text).map((s) => s.text).join('')).toBe(text);
        if (text.includes('@') || text.includes(':')) return;
        const kept = find(text).filter((m) => m.type === 'email' || (m.type === 'url' && LINK_SCHEMES.some((scheme) => m.value.toLowerCase().startsWith(`${scheme}:`))));
        expect(kept).toEqual([]);
        expect(detectLinks(text)).toEqual(text === '' ? [] : [{ type: 'text', text }]);
      }),
      { numRuns: 500 },
    );
  });
});
