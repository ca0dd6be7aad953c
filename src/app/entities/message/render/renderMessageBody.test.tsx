// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { createElement, type ReactNode } from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import en from '../../../../../locales/en.json';
import { translate, type Catalogue } from '../../../shared/i18n/translate';
import type { PillLookup } from '../permalinks';
import { renderMessageBody, renderMessageHtml, renderPlainBody, renderPureEmotions, type MessageRenderOptions } from './renderMessageBody';
import type { CodeBlockProps } from './components';
import { loadHighlighter } from '../../../shared/plugins/code-highlight';

const t = (key: string, values?: Readonly<Record<string, unknown>>) => translate(en as unknown as Catalogue, key, values);
const pills: PillLookup = {
  myUserId: '@me:x',
  currentRoomId: '!here:x',
  getMemberRawDisplayName: (id) => (id === '@bob:x' ? 'Bobby' : undefined),
  resolveRoomId: () => undefined,
  getRoomName: () => undefined,
};
const options: MessageRenderOptions = { t, pills, permalinkHosts: ['matrix.to'] };
const html = (nodes: ReactNode[] | null) => renderToStaticMarkup(createElement('div', null, ...(nodes ?? [])));

describe('renderPlainBody', () => {
  it('draws emotions as icons and links with a scheme as links', () => {
    expect(html(renderPlainBody('👍 see https://example.org and example.org', options))).toBe(
      '<div><span class="veyra-emotion veyra-emotion-inline" role="img" aria-label="agree" data-emotion="agree">👍</span> see ' +
        '<a href="https://example.org" target="_blank" rel="noreferrer noopener">https://example.org</a> and example.org</div>',
    );
  });

  it('keeps markup as text', () => {
    expect(html(renderPlainBody('<img src=x onerror=alert(1)>', options))).toBe('<div>&lt;img src=x onerror=alert(1)&gt;</div>');
  });

  it('draws a pure-emotion body large and without the spaces', () => {
    expect(html(renderPureEmotions(' ❤️👍🏽 ', options))).toBe(
      '<div><span class="veyra-emotion veyra-emotion-large" role="img" aria-label="support" data-emotion="support">❤️</span>' +
        '<span class="veyra-emotion veyra-emotion-large" role="img" aria-label="agree" data-emotion="agree">👍</span></div>',
    );
  });
});

describe('renderMessageHtml', () => {
  it.each([
    [
      'a user pill',
      '<a href="https://matrix.to/#/@bob:x">Bob</a>',
      '<a class="veyra-pill" href="https://matrix.to/#/@bob:x" target="_blank" rel="noreferrer noopener" tabindex="-1" data-mention-id="@bob:x">@Bobby</a>',
    ],
    [
      'a room event pill',
      '<a href="https://matrix.to/#/!r:x/$e?via=x">x</a>',
      '<a class="veyra-pill" href="https://matrix.to/#/!r:x/$e?via=x" target="_blank" rel="noreferrer noopener" tabindex="-1" data-mention-id="!r:x" data-event-id="$e" data-via="x">x</a>',
    ],
    ['a relative link as text', '<a href="/webapp/x?url=javascript:alert(1)">go</a>', '<span>go</span>'],
    ['a script link as text', '<a href="javascript:alert(1)">go</a>', '<span>go</span>'],
    ['an external link', '<a href="https://example.org">go</a>', '<a href="https://example.org" target="_blank" rel="noreferrer noopener">go</a>'],
    ['no detection inside links and code', '<a href="https://a.example">https://b.example 👍</a><code>https://c.example 👍</code>',
      '<a href="https://a.example" target="_blank" rel="noreferrer noopener">https://b.example 👍</a><code>https://c.example 👍</code>'],
    ['emotions but no links inside spans', '<span>👍 https://x.example</span>',
      '<span><span class="veyra-emotion veyra-emotion-inline" role="img" aria-label="agree" data-emotion="agree">👍</span> https://x.example</span>'],
    ['links in paragraph text', '<p>see https://x.example</p>', '<p>see <a href="https://x.example" target="_blank" rel="noreferrer noopener">https://x.example</a></p>'],
    ['a spoiler', '<span data-mx-spoiler="">secret</span>', '<span class="veyra-spoiler" role="button" tabindex="0" aria-pressed="false">secret</span>'],
    ['an mxc image without resolver as its alt text', '<img src="mxc://s/m" alt="cat">', '<span>cat</span>'],
    ['an external image as a link', '<img src="https://evil.example/track.png" alt="pic">',
      '<a href="https://evil.example/track.png" target="_blank" rel="noreferrer noopener">pic</a>'],
  ])('draws %s', (_name, input, output) => {
    expect(html(renderMessageHtml(input, options))).toBe(`<div>${output}</div>`);
  });

  it('resolves mxc images through the caller', () => {
    const resolveMediaUrl = vi.fn((mxc: string, emoticon: boolean) => `https://hs.example/media/${mxc.slice(6)}?e=${emoticon}`);
    const out = html(renderMessageHtml('<img src="mxc://s/m" data-mx-emoticon="" alt=":cat:" height="32">', { ...options, resolveMediaUrl }));
    expect(out).toBe('<div><img class="veyra-emoticon" src="https://hs.example/media/s/m?e=true" alt=":cat:" height="32" loading="lazy"/></div>');
  });

  it('hands code blocks to the code block component', () => {
    const seen: Array<Omit<CodeBlockProps, 'children'>> = [];
    const CodeBlock = ({ children, ...props }: CodeBlockProps) => {
      seen.push(props);
      return createElement('pre', null, children);
    };
    const code = Array.from({ length: 15 }, (_, i) => `line ${i}`).join('\n') + '\n';
    html(renderMessageHtml(`<pre><code class="language-rs">${code}</code></pre><pre><code><b>x</b>\ny</code></pre><pre>bare</pre>`, { ...options, components: { CodeBlock } }));
    expect(seen).toEqual([
      { language: 'rs', code, lineCount: 15, isLarge: true, highlightable: true },
      { language: null, code: 'x\ny', lineCount: 2, isLarge: false, highlightable: false },
      { language: null, code: 'bare', lineCount: 1, isLarge: false, highlightable: false },
    ]);
  });

  it('gives null for HTML that sanitises to nothing', () => {
    expect(renderMessageHtml('<script>alert(1)</script>  <p> </p>', options)).toBeNull();
    expect(renderMessageHtml('', options)).toBeNull();
  });

  it('draws a hostile message with its formatting and nothing active', () => {
    const hostile =
      '<b>bold</b><script>alert(1)</script><img src=x onerror="alert(2)"><a href="javascript:alert(3)">js</a>' +
      '<span style="background:url(https://evil.example/p.png)">styled</span>' +
      '<blockquote>'.repeat(60) + 'deep' + '</blockquote>'.repeat(60) +
      '<iframe src="https://evil.example"></iframe><a href="/webapp/x?url=javascript:alert(4)">rel</a>';
    const out = html(renderMessageHtml(hostile, options));
    expect(out).toContain('<b>bold</b>');
    expect(out).toContain('<span>styled</span>');
    expect(out.match(/<blockquote>/g)).toHaveLength(60);
    expect(out).not.toMatch(/<script|onerror|javascript:|iframe|url\(|href="\/|href="x"/);
  });
});

describe('renderMessageBody', () => {
  it.each([
    ['HTML', { body: 'b', format: 'org.matrix.custom.html', formattedBody: '<i>b</i>' }, '<i>b</i>'],
    ['HTML that sanitises away', { body: 'plain', format: 'org.matrix.custom.html', formattedBody: '<script>x</script>' }, 'plain'],
    ['another format', { body: 'plain', format: 'x', formattedBody: '<i>b</i>' }, 'plain'],
    ['no format', { body: 'a\n  b' }, 'a\n  b'],
  ])('%s', (_name, input, output) => {
    expect(html(renderMessageBody(input, options))).toBe(`<div>${output}</div>`);
  });
});

describe('spoiler and highlighting (mounted)', () => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  it('toggles a spoiler by click and by keyboard', async () => {
    const host = document.createElement('div');
    const root = createRoot(host);
    await act(async () => root.render(createElement('div', null, ...(renderMessageHtml('<span data-mx-spoiler="">s</span>', options) ?? []))));
    const spoiler = host.querySelector('[role="button"]') as HTMLElement;
    await act(async () => spoiler.click());
    expect(spoiler.getAttribute('aria-pressed')).toBe('true');
    await act(async () => spoiler.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })));
    expect(spoiler.getAttribute('aria-pressed')).toBe('false');
    await act(async () => spoiler.dispatchEvent(new KeyboardEvent('keydown', { key: ' ', bubbles: true })));
    expect(spoiler.getAttribute('aria-pressed')).toBe('true');
    act(() => root.unmount());
  });

  it('highlights a code block once the highlighter has loaded', async () => {
    const host = document.createElement('div');
    const root = createRoot(host);
    await act(async () => {
      root.render(createElement('div', null, ...(renderMessageHtml('<pre><code class="language-js">const x = "&lt;b&gt;";</code></pre>', options) ?? [])));
      await loadHighlighter();
    });
    expect(host.querySelector('.hljs-keyword')?.textContent).toBe('const');
    expect(host.querySelector('code')?.textContent).toBe('const x = "<b>";');
    expect(host.querySelector('b')).toBeNull();
    act(() => root.unmount());
  });
});
