// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { renderToStaticMarkup } from 'react-dom/server';
import { createElement } from 'react';
import { domToReact, parseColourStyle } from './domToReact';
import { sanitizeCustomHtmlToTree } from './sanitizeCustomHtml';

const draw = (html: string) => renderToStaticMarkup(createElement('div', null, ...domToReact(sanitizeCustomHtmlToTree(html))));

/** A tree built by hand, as if the sanitiser had let something through. */
function rawTree(html: string): HTMLElement {
  const doc = document.implementation.createHTMLDocument('');
  doc.body.innerHTML = html;
  return doc.body;
}

describe('domToReact', () => {
  it.each([
    ['formatting', '<p><b>b</b> <i>i</i> <u>u</u> <del>d</del></p>', '<div><p><b>b</b> <i>i</i> <u>u</u> <del>d</del></p></div>'],
    ['a colour span', '<span data-mx-color="#ff0000">r</span>', '<div><span style="color:#ff0000">r</span></div>'],
    ['a font colour', '<font color="red">r</font>', '<div><font color="red">r</font></div>'],
    ['an ordered list', '<ol start="4" type="a"><li>x</li></ol>', '<div><ol start="4" type="a"><li>x</li></ol></div>'],
    ['code classes', '<pre><code class="language-ts">x</code></pre>', '<div><pre><code class="language-ts">x</code></pre></div>'],
    ['an external link', '<a href="https://example.org">e</a>', '<div><a href="https://example.org" target="_blank" rel="noreferrer noopener">e</a></div>'],
    ['a relative link as text', '<a href="/webapp/x?url=javascript:alert(1)">r</a>', '<div><span>r</span></div>'],
    ['a fragment link as text', '<a href="#top">f</a>', '<div><span>f</span></div>'],
    ['an image without a resolver as nothing', 'a<img src="mxc://s/m" alt="x">b', '<div>ab</div>'],
    ['a table without stray whitespace', '<table> <tr> <td>c</td> </tr> </table>', '<div><table><tbody><tr><td>c</td></tr></tbody></table></div>'],
    ['markup characters as text', '&lt;script&gt;alert(1)&lt;/script&gt;', '<div>&lt;script&gt;alert(1)&lt;/script&gt;</div>'],
  ])('draws %s', (_name, html, expected) => {
    expect(draw(html)).toBe(expected);
  });

  it('re-checks tags and attributes of a tree it is handed', () => {
    const tree = rawTree(
      '<b onclick="x()" id="i" class="c">b</b><script>s()</script><a href="javascript:x()" onmouseover="y()">a</a>' +
        '<span style="background:url(https://evil.example/x)">s</span><iframe srcdoc="<b>x</b>"></iframe>',
    );
    const html = renderToStaticMarkup(createElement('div', null, ...domToReact(tree)));
    expect(html).toBe('<div><b>b</b>s()<span>a</span><span>s</span></div>');
  });

  it('draws 60 levels of nesting', () => {
    const html = draw('<blockquote>'.repeat(60) + 'deep' + '</blockquote>'.repeat(60));
    expect(html.match(/<blockquote>/g)).toHaveLength(60);
    expect(html).toContain('deep');
  });

  it('lets the caller draw elements and text, with ancestors', () => {
    const seen: string[] = [];
    const nodes = domToReact(sanitizeCustomHtmlToTree('<p>a<code>b</code></p>'), {
      renderElement: (el, ctx) => (el.localName === 'code' ? createElement('kbd', { key: ctx.key }, ...ctx.renderChildren()) : undefined),
      renderText: (text, ctx) => {
        seen.push(`${ctx.ancestors.join('>')}:${text}`);
        return text.toUpperCase();
      },
    });
    expect(renderToStaticMarkup(createElement('div', null, ...nodes))).toBe('<div><p>A<kbd>B</kbd></p></div>');
    expect(seen).toEqual(['p:a', 'p>code:b']);
  });
});

describe('parseColourStyle', () => {
  it.each([
    ['color: #abc; background-color: #001122', { color: '#abc', backgroundColor: '#001122' }],
    ['color: red', undefined],
    ['color: #abc; position: fixed', { color: '#abc' }],
    ['background-image: url(#fff)', undefined],
    [null, undefined],
  ])('%s', (style, expected) => {
    expect(parseColourStyle(style)).toEqual(expected);
  });
});
