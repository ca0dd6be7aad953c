import { describe, expect, it } from 'vitest';
import {
  codeLanguageFromClass,
  highlightCode,
  loadHighlighter,
  normalizeCodeLanguage,
  parseHighlightOutput,
  type HighlightNode,
} from './highlight';

const text = (nodes: readonly HighlightNode[]): string =>
  nodes.map((n) => (typeof n === 'string' ? n : text(n.children))).join('');

describe('code languages', () => {
  it.each([
    ['language-js', 'js', 'javascript'],
    ['language-ts hljs', 'ts', 'typescript'],
    ['foo language-rs', 'rs', 'rust'],
    ['LANGUAGE-Python', 'Python', 'python'],
    ['hljs', null, null],
    ['', null, null],
  ])('%s → label %s, grammar %s', (cls, label, grammar) => {
    expect(codeLanguageFromClass(cls)).toBe(label);
    expect(normalizeCodeLanguage(label)).toBe(grammar);
  });
});

describe('parseHighlightOutput', () => {
  it('reads nested spans and decodes entities', () => {
    expect(parseHighlightOutput('<span class="a">x &lt;<span class="b">&quot;y&#x27;</span></span> &amp; z')).toEqual([
      { className: 'a', children: ['x <', { className: 'b', children: [`"y'`] }] },
      ' & z',
    ]);
  });

  it('keeps a stray "<" as text', () => {
    expect(parseHighlightOutput('a < b')).toEqual(['a < b']);
  });
});

describe('highlightCode', () => {
  it('highlights the short names as their grammars and keeps the text', async () => {
    const hljs = await loadHighlighter();
    for (const lang of ['js', 'ts', 'rs', 'python', 'language-json']) {
      const code = lang === 'rs' ? 'fn main() { let x = "<b>"; }' : 'const x = "<b>&";';
      const nodes = highlightCode(hljs, code, lang);
      expect(nodes, lang).not.toBeNull();
      expect(text(nodes!)).toBe(code);
    }
    const js = highlightCode(hljs, 'const x = 1;', 'js')!;
    expect(js[0]).toEqual({ className: 'hljs-keyword', children: ['const'] });
  });

  it('gives null for a missing or unknown language', async () => {
    const hljs = await loadHighlighter();
    expect(highlightCode(hljs, 'x', null)).toBeNull();
    expect(highlightCode(hljs, 'x', 'brainfudge')).toBeNull();
  });
});
