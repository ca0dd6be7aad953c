// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import {
  ALLOWED_ATTRIBUTES,
  ALLOWED_TAGS,
  isAllowedHref,
  isExternalHref,
  sanitizeCustomHtml,
  sanitizeText,
} from './sanitizeCustomHtml';

const VOID = new Set(['br', 'hr', 'img']);

describe('sanitizeCustomHtml: tags', () => {
  it('has exactly the 39 allowed tags', () => {
    expect(ALLOWED_TAGS).toHaveLength(39);
    expect(new Set(ALLOWED_TAGS).size).toBe(39);
  });

  // Each allowed tag in a context where the parser keeps it as written.
  const wrap: Record<string, (inner: string) => string> = {
    li: (x) => `<ul>${x}</ul>`,
    tr: (x) => `<table><tbody>${x}</tbody></table>`,
    th: (x) => `<table><tbody><tr>${x}</tr></tbody></table>`,
    td: (x) => `<table><tbody><tr>${x}</tr></tbody></table>`,
    thead: (x) => `<table>${x}</table>`,
    tbody: (x) => `<table>${x}</table>`,
    caption: (x) => `<table>${x}</table>`,
    summary: (x) => `<details>${x}</details>`,
  };
  it.each(ALLOWED_TAGS.filter((t) => t !== 'img'))('keeps <%s>', (tag) => {
    const el = VOID.has(tag) ? `<${tag}>` : `<${tag}>x</${tag}>`;
    const html = (wrap[tag] ?? ((x: string) => x))(el);
    expect(sanitizeCustomHtml(html)).toContain(`<${tag}>`);
  });

  it.each([
    ['style', '<style>p{}</style>after', 'after'],
    ['script', '<p>a</p><script>alert(1)</script>text', '<p>a</p>text'],
    ['textarea', 'a<textarea>secret</textarea>b', 'ab'],
    ['option', 'a<select><option>opt</option></select>b', 'ab'],
    ['noscript', 'a<noscript>hidden</noscript>b', 'ab'],
    ['mx-reply', '<mx-reply><blockquote><a href="https://x.y">In reply to</a> quoted</blockquote></mx-reply>answer', 'answer'],
  ])('drops <%s> with its content', (_tag, html, out) => {
    expect(sanitizeCustomHtml(html)).toBe(out);
  });

  it.each([
    ['iframe', '<iframe src="https://evil.example">x</iframe>y', 'xy'],
    ['section', '<section><b>kept</b></section>', '<b>kept</b>'],
    ['form', '<form action="https://evil.example"><b>in</b></form>', '<b>in</b>'],
    ['object', '<object data="x.swf"><i>fallback</i></object>', '<i>fallback</i>'],
    ['custom element', '<x-widget><u>u</u></x-widget>', '<u>u</u>'],
  ])('unwraps a disallowed <%s> and keeps its content', (_tag, html, out) => {
    expect(sanitizeCustomHtml(html)).toBe(out);
  });

  it('gives an empty result for an empty input', () => {
    expect(sanitizeCustomHtml('')).toBe('');
  });
});

describe('sanitizeCustomHtml: attributes', () => {
  // Every attribute of the table survives on its tag (where this step does
  // not rewrite it), and the same attribute is stripped from a tag that may
  // not carry it.
  const cases: Array<[tag: string, attr: string, value: string]> = [];
  for (const [tag, attrs] of Object.entries(ALLOWED_ATTRIBUTES)) {
    for (const attr of attrs) {
      if (attr === 'style' || attr === 'href' || attr === 'target' || attr === 'rel') continue;
      const value = attr === 'src' ? 'mxc://server/media' : attr === 'class' ? 'language-js' : attr === 'start' ? '3' : '#aabbcc';
      cases.push([tag, attr, value]);
    }
  }
  it.each(cases)('<%s> keeps %s', (tag, attr, value) => {
    const el = tag === 'img' ? `<img ${attr}="${value}" src="mxc://s/m">` : `<${tag} ${attr}="${value}">x</${tag}>`;
    expect(sanitizeCustomHtml(el)).toContain(`${attr}="${value}"`);
  });

  it.each([
    ['p', 'data-md'],
    ['div', 'data-mx-color'],
    ['b', 'data-md'],
    ['li', 'class'],
    ['td', 'width'],
    ['a', 'class'],
    ['img', 'class'],
    ['span', 'class'],
    ['span', 'title'],
    ['font', 'face'],
    ['ol', 'class'],
    ['code', 'start'],
  ])('<%s> loses %s', (tag, attr) => {
    const html = tag === 'td' ? `<table><tbody><tr><td ${attr}="1">x</td></tr></tbody></table>` : `<${tag} ${attr}="1">x</${tag}>`;
    expect(sanitizeCustomHtml(html)).not.toContain(`${attr}=`);
  });

  it.each([
    ['onerror on img', '<img src="mxc://s/m" onerror="alert(1)">', 'onerror'],
    ['onclick on b', '<b onclick="alert(1)">x</b>', 'onclick'],
    ['unknown data attribute', '<span data-foo="1" data-mx-spoiler="">x</span>', 'data-foo'],
    ['id', '<p id="app">x</p>', 'id='],
    ['aria', '<span aria-label="x">x</span>', 'aria-label'],
  ])('strips %s', (_name, html, gone) => {
    expect(sanitizeCustomHtml(html)).not.toContain(gone);
  });
});

describe('sanitizeCustomHtml: colours', () => {
  it.each([
    ['six-digit colour replaces a sender style', '<span data-mx-color="#FF0000" style="position:fixed">x</span>', 'style="color: #FF0000"'],
    ['three-digit background', '<font data-mx-bg-color="#abc">x</font>', 'style="background-color: #abc"'],
    ['both, background first', '<span data-mx-color="#000000" data-mx-bg-color="#ffffff">x</span>', 'style="background-color: #ffffff; color: #000000"'],
  ])('%s', (_name, html, expected) => {
    expect(sanitizeCustomHtml(html)).toContain(expected);
  });

  it.each([
    ['colour name', '<span data-mx-color="red" style="color:red">x</span>'],
    ['sender style alone', '<span style="background:url(https://evil.example/x.png)">x</span>'],
    ['four hex digits', '<font data-mx-color="#abcd">x</font>'],
    ['css injection', '<span data-mx-color="#fff;background:url(x)">x</span>'],
  ])('drops the style for a %s', (_name, html) => {
    expect(sanitizeCustomHtml(html)).not.toContain('style=');
  });
});

describe('sanitizeCustomHtml: images and links', () => {
  it('turns an external image into a link titled by its alt text', () => {
    expect(sanitizeCustomHtml('<img src="https://cdn.example/a.png" alt="cat">')).toBe(
      '<a href="https://cdn.example/a.png" rel="noopener" target="_blank">cat</a>',
    );
  });

  it('uses the source as link text when the alt text is empty', () => {
    expect(sanitizeCustomHtml('<img src="https://cdn.example/a.png">')).toBe(
      '<a href="https://cdn.example/a.png" rel="noopener" target="_blank">https://cdn.example/a.png</a>',
    );
  });

  it('keeps an mxc image as an image', () => {
    expect(sanitizeCustomHtml('<img src="mxc://example.org/abc" alt="e" data-mx-emoticon="">')).toBe(
      '<img src="mxc://example.org/abc" alt="e" data-mx-emoticon="">',
    );
  });

  it('turns a script-scheme image into plain text, not a link', () => {
    const out = sanitizeCustomHtml('<img src="javascript:alert(1)" alt="x">');
    expect(out).toBe('<a>x</a>');
  });

  it.each([
    ['https', 'https://example.org/x', true],
    ['mailto', 'mailto:a@b.c', true],
    ['path', '/room/x', true],
    ['fragment', '#section', true],
    ['protocol-relative', '//evil.example/x', false],
    ['javascript', 'javascript:alert(1)', false],
    ['data', 'data:text/html;base64,PHNjcmlwdD4=', false],
  ])('a %s link keeps its href: %s', (_name, href, kept) => {
    const out = sanitizeCustomHtml(`<a href="${href}" target="_self" rel="opener">l</a>`);
    if (kept) expect(out).toBe(`<a href="${href}" target="_blank" rel="noopener">l</a>`);
    else expect(out).toBe('<a>l</a>');
  });

  it('leaves a name anchor without target or rel', () => {
    expect(sanitizeCustomHtml('<a name="top" target="_top">t</a>')).toBe('<a name="top">t</a>');
  });
});

describe('sanitizeCustomHtml: code, depth and hostile input', () => {
  it('keeps only language classes on code', () => {
    expect(sanitizeCustomHtml('<pre><code class="language-js hljs evil LANGUAGE-X">x</code></pre>')).toBe(
      '<pre><code class="language-js LANGUAGE-X">x</code></pre>',
    );
    expect(sanitizeCustomHtml('<code class="hljs">x</code>')).toBe('<code>x</code>');
  });

  it('removes the element nested 101 levels deep', () => {
    const html = '<div>'.repeat(101) + 'deep' + '</div>'.repeat(101);
    const out = sanitizeCustomHtml(html);
    expect(out.match(/<div>/g)).toHaveLength(100);
    expect(out).not.toContain('deep');
  });

  it('keeps 60 levels of nesting whole', () => {
    const html = '<blockquote>'.repeat(60) + 'ok' + '</blockquote>'.repeat(60);
    expect(sanitizeCustomHtml(html)).toBe(html);
  });

  it('cleans a hostile message down to its allowed formatting', () => {
    const html = [
      '<b>bold</b>',
      '<script>alert(1)</script>',
      '<img src=x onerror="alert(2)">',
      '<a href="javascript:alert(3)">js</a>',
      '<span style="background:url(https://evil.example/p.png)">bg</span>',
      '<iframe src="https://evil.example"></iframe>',
      '<a href="/webapp/x?url=javascript:alert(4)">rel</a>',
      '<svg><a href="javascript:alert(5)">svg</a></svg>',
      '<math><mi xlink:href="javascript:alert(6)">m</mi></math>',
    ].join('');
    const out = sanitizeCustomHtml(html);
    expect(out).not.toMatch(/<script|alert\(1\)|onerror|alert\(2\)|javascript:alert\((3|5|6)\)|iframe|url\(|<svg|<math|xlink/i);
    expect(out).toContain('<b>bold</b>');
    expect(out).toContain('<span>bg</span>');
    // The relative link stays as data; drawing never lets it navigate.
    expect(out).toContain('<a href="/webapp/x?url=javascript:alert(4)" rel="noopener" target="_blank">rel</a>');
  });
});

describe('isAllowedHref and isExternalHref', () => {
  it.each([
    ['https://a.b', true, true],
    ['  HTTP://a.b  ', true, true],
    ['ftp://f.example/x', true, true],
    ['MAILTO:x@y.z', true, true],
    ['magnet:?xt=urn:btih:abc', true, true],
    ['/webapp/x?url=javascript:alert(1)', true, false],
    ['#frag', true, false],
    ['relative/page', true, false],
    ['//evil.example', false, false],
    ['javascript:alert(1)', false, false],
    ['JavaScript:alert(1)', false, false],
    ['vbscript:x', false, false],
    ['data:text/html,x', false, false],
    ['file:///etc/passwd', false, false],
    [':nothing', false, false],
  ])('%s → allowed %s, external %s', (href, allowed, external) => {
    expect(isAllowedHref(href)).toBe(allowed);
    expect(isExternalHref(href)).toBe(external);
  });
});

describe('sanitizeText', () => {
  it('escapes the five markup characters', () => {
    expect(sanitizeText(`<a href="x">Tom & 'Jerry'</a>`)).toBe(
      '&lt;a href=&quot;x&quot;&gt;Tom &amp; &#39;Jerry&#39;&lt;/a&gt;',
    );
  });
});
