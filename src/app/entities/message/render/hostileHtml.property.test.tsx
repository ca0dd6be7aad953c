// @vitest-environment jsdom
// Random markup built the way an attacker would: every HTML, SVG and MathML
// element name (the parser-context ones included), hostile attributes,
// broken nesting and raw tokenizer switches. Whatever comes in, the renderer
// must not throw, must keep only allowed tags and attributes, and must give
// nothing that can run or navigate the messenger.
//
// `make test` runs a fixed seed; `make bench` (VEYRA_FUZZ_RUNS and no
// VEYRA_FUZZ_SEED) runs a longer random search and prints its seed.
import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { createElement, type ReactNode } from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import en from '../../../../../locales/en.json';
import { translate, type Catalogue } from '../../../shared/i18n/translate';
import { ALLOWED_ATTRIBUTES, ALLOWED_TAGS, isAllowedHref, sanitizeCustomHtml, sanitizeCustomHtmlToTree } from '../../../shared/utils/sanitize';
import type { PillLookup } from '../permalinks';
import { renderMessageBody, type MessageRenderOptions } from './renderMessageBody';

export const HTML_ELEMENTS = [
  'a', 'abbr', 'acronym', 'address', 'applet', 'area', 'article', 'aside', 'audio', 'b', 'base', 'basefont', 'bdi',
  'bdo', 'bgsound', 'big', 'blink', 'blockquote', 'body', 'br', 'button', 'canvas', 'caption', 'center', 'cite', 'code',
  'col', 'colgroup', 'data', 'datalist', 'dd', 'del', 'details', 'dfn', 'dialog', 'dir', 'div', 'dl', 'dt', 'em',
  'embed', 'fieldset', 'figcaption', 'figure', 'font', 'footer', 'form', 'frame', 'frameset', 'h1', 'h2', 'h3', 'h4',
  'h5', 'h6', 'head', 'header', 'hgroup', 'hr', 'html', 'i', 'iframe', 'image', 'img', 'input', 'ins', 'isindex', 'kbd',
  'keygen', 'label', 'legend', 'li', 'link', 'listing', 'main', 'map', 'mark', 'marquee', 'menu', 'menuitem', 'meta',
  'meter', 'multicol', 'nav', 'nextid', 'nobr', 'noembed', 'noframes', 'noscript', 'object', 'ol', 'optgroup',
  'option', 'output', 'p', 'param', 'picture', 'plaintext', 'portal', 'pre', 'progress', 'q', 'rb', 'rp', 'rt', 'rtc',
  'ruby', 's', 'samp', 'script', 'search', 'section', 'select', 'selectedcontent', 'slot', 'small', 'source',
  'spacer', 'span', 'strike', 'strong', 'style', 'sub', 'summary', 'sup', 'table', 'tbody', 'td', 'template',
  'textarea', 'tfoot', 'th', 'thead', 'time', 'title', 'tr', 'track', 'tt', 'u', 'ul', 'var', 'video', 'wbr', 'xmp',
  'mx-reply',
];

export const SVG_ELEMENTS = [
  'svg', 'a', 'animate', 'animateMotion', 'animateTransform', 'circle', 'clipPath', 'defs', 'desc', 'ellipse',
  'feBlend', 'feColorMatrix', 'feComponentTransfer', 'feComposite', 'feConvolveMatrix', 'feDiffuseLighting',
  'feDisplacementMap', 'feDistantLight', 'feDropShadow', 'feFlood', 'feFuncA', 'feFuncB', 'feFuncG', 'feFuncR',
  'feGaussianBlur', 'feImage', 'feMerge', 'feMergeNode', 'feMorphology', 'feOffset', 'fePointLight',
  'feSpecularLighting', 'feSpotLight', 'feTile', 'feTurbulence', 'filter', 'foreignObject', 'g', 'image', 'line',
  'linearGradient', 'marker', 'mask', 'metadata', 'mpath', 'path', 'pattern', 'polygon', 'polyline',
  'radialGradient', 'rect', 'script', 'set', 'stop', 'style', 'switch', 'symbol', 'text', 'textPath', 'title',
  'tspan', 'use', 'view',
];

export const MATHML_ELEMENTS = [
  'math', 'annotation', 'annotation-xml', 'maction', 'menclose', 'merror', 'mfenced', 'mfrac', 'mglyph', 'mi',
  'mlabeledtr', 'mmultiscripts', 'mn', 'mo', 'mover', 'mpadded', 'mphantom', 'mprescripts', 'mroot', 'mrow', 'ms',
  'mspace', 'msqrt', 'mstyle', 'msub', 'msubsup', 'msup', 'mtable', 'mtd', 'mtext', 'mtr', 'munder', 'munderover',
  'semantics', 'none',
];

const ELEMENTS = [...new Set([...HTML_ELEMENTS, ...SVG_ELEMENTS, ...MATHML_ELEMENTS])];

const ATTRIBUTE_NAMES = [
  ...new Set(Object.values(ALLOWED_ATTRIBUTES).flat()),
  'onload', 'onerror', 'onclick', 'onmouseover', 'onfocus', 'onanimationstart', 'formaction', 'action', 'srcdoc',
  'srcset', 'xlink:href', 'xmlns', 'xmlns:xlink', 'background', 'poster', 'data', 'code', 'codebase', 'dynsrc',
  'lowsrc', 'ping', 'autofocus', 'contenteditable', 'id', 'name', 'is', 'slot', 'popover', 'encoding', 'definitionURL',
  'attributeName', 'values', 'from', 'to', 'begin', 'http-equiv', 'content', 'charset', 'data-x', 'aria-label',
];

const ATTRIBUTE_VALUES = [
  '', 'x', 'javascript:alert(1)', ' JaVaScRiPt:alert(1)', 'java\tscript:alert(1)', 'data:text/html,<script>alert(1)</script>',
  'vbscript:msgbox', 'https://evil.example/p.png', '//evil.example/x', '/webapp/x?url=javascript:alert(1)', '#top',
  'mxc://localhost/abc', 'mxc://evil/../../x', 'alert(1)', 'url(https://evil.example)', 'color: red; background: url(x)',
  '#ff0000', '#12', 'language-js hljs x', 'text/html', '1', '-1', '99999999999', '"><script>alert(1)</script>',
  "'onmouseover='alert(1)", '&#106;avascript:alert(1)', 'expression(alert(1))', 'refresh', '0;url=javascript:alert(1)',
];

/** Tokens that switch the tokenizer or the tree builder into another mode. */
const RAW_TOKENS = [
  '<!--', '-->', '<!-- x -->', '<![CDATA[', ']]>', '<!DOCTYPE html>', '<?xml version="1.0"?>', '</', '<', '>', '&',
  '&lt;', '&amp;', '&#0;', '&#x110000;', '\u0000', '\r\n', '</p>', '</table>', '</math>', '</svg>', '</select>',
  '</template>', '</noscript>', '<plaintext>', '<xmp>', '<frameset>', '<frame>', '<body onload=alert(1)>',
  '<html>', '<head>', '<isindex>', '<image src=x>', '<math><mi><mglyph><style><img src=x onerror=alert(1)>',
  '<svg><style><img src=x onerror=alert(1)>', '<noscript><p title="</noscript><img src=x onerror=alert(1)>">',
  '<form><math><mtext></form><form><mglyph><style></math><img src onerror=alert(1)>',
  '<table><a>x</a>', '<select><iframe>', '<svg></p><style><a id="</style><img src=1 onerror=alert(1)>">',
];

const text = fc.oneof(
  fc.constantFrom('hello', ' ', 'a b', ':agree:', '@bob:x', 'https://example.org', 'x'),
  fc.string({ maxLength: 8 }),
);

const attribute = fc
  .tuple(fc.constantFrom(...ATTRIBUTE_NAMES), fc.constantFrom(...ATTRIBUTE_VALUES), fc.constantFrom('"', "'", ''))
  .map(([name, value, quote]) => (quote ? ` ${name}=${quote}${value}${quote}` : ` ${name}=${value.replace(/\s/g, '') || 'x'}`));

const { fragment } = fc.letrec<{ fragment: string; node: string }>((tie) => ({
  node: fc.oneof(
    { weight: 3, arbitrary: text },
    { weight: 1, arbitrary: fc.constantFrom(...RAW_TOKENS) },
    {
      weight: 4,
      arbitrary: fc
        .tuple(
          fc.constantFrom(...ELEMENTS),
          fc.array(attribute, { maxLength: 3 }),
          tie('fragment'),
          fc.constantFrom('close', 'open', 'self', 'mismatched'),
        )
        .map(([tag, attrs, inner, ending]) => {
          const open = `<${tag}${attrs.join('')}`;
          if (ending === 'self') return `${open}/>${inner}`;
          if (ending === 'open') return `${open}>${inner}`;
          if (ending === 'mismatched') return `${open}>${inner}</${ELEMENTS[(tag.length * 7) % ELEMENTS.length]}>`;
          return `${open}>${inner}</${tag}>`;
        }),
    },
  ),
  fragment: fc.array(tie('node'), { maxLength: 4 }).map((parts) => parts.join('')),
}));

const TAGS = new Set(ALLOWED_TAGS);

/** Every element and attribute left in a sanitised tree, checked against the allow-lists. */
function treeProblems(root: Element): string[] {
  const problems: string[] = [];
  for (const el of Array.from(root.querySelectorAll('*'))) {
    if (!TAGS.has(el.localName) || el.namespaceURI !== 'http://www.w3.org/1999/xhtml') problems.push(`tag ${el.localName}`);
    const allowed = ALLOWED_ATTRIBUTES[el.localName] ?? [];
    for (const name of el.getAttributeNames()) {
      if (!allowed.includes(name)) problems.push(`${el.localName}[${name}]`);
    }
    const href = el.getAttribute('href');
    if (href !== null && !isAllowedHref(href)) problems.push(`href ${href}`);
    const src = el.getAttribute('src');
    if (src !== null && src !== '' && !src.startsWith('mxc://')) problems.push(`src ${src}`);
    const style = el.getAttribute('style');
    if (style !== null && !/^((background-color|color): #[0-9a-f]{3,6}(; )?)+$/i.test(style)) problems.push(`style ${style}`);
  }
  return problems;
}

const ACTIVE_TAGS = new Set([
  'script', 'iframe', 'frame', 'frameset', 'object', 'embed', 'applet', 'svg', 'math', 'form', 'input', 'button',
  'textarea', 'select', 'style', 'link', 'meta', 'base', 'template', 'audio', 'video', 'source', 'portal', 'noscript',
]);

/**
 * What the drawn markup may never hold: elements that run, load or submit
 * something, event handlers, and links or sources that could run script or
 * navigate the messenger itself. The markup is read back with the parser, so
 * text that merely looks like markup does not count.
 */
function activeParts(markup: string): string[] {
  const doc = new DOMParser().parseFromString(`<!DOCTYPE html><body>${markup}`, 'text/html');
  const found: string[] = [];
  for (const el of Array.from(doc.body.querySelectorAll('*'))) {
    if (ACTIVE_TAGS.has(el.localName) || el.namespaceURI !== 'http://www.w3.org/1999/xhtml') found.push(`<${el.localName}>`);
    for (const name of el.getAttributeNames()) {
      const value = el.getAttribute(name) ?? '';
      if (/^on/i.test(name) || ['srcdoc', 'formaction', 'action', 'srcset', 'xlink:href'].includes(name)) {
        found.push(`${el.localName}[${name}]`);
      }
      if (name === 'href' && !/^(https?|ftp|mailto|magnet):/i.test(value.trim())) found.push(`href=${value}`);
      if (name === 'src' && !value.startsWith('blob:media/')) found.push(`src=${value}`);
      if (name === 'style' && /url\(|expression|javascript/i.test(value)) found.push(`style=${value}`);
    }
  }
  return found;
}

const pills: PillLookup = {
  myUserId: '@me:x',
  currentRoomId: '!here:x',
  getMemberRawDisplayName: () => undefined,
  resolveRoomId: () => undefined,
  getRoomName: () => undefined,
};
const t = (key: string, values?: Readonly<Record<string, unknown>>) => translate(en as unknown as Catalogue, key, values);
const options: MessageRenderOptions = { t, pills, permalinkHosts: ['matrix.to'], resolveMediaUrl: (mxc) => `blob:media/${encodeURIComponent(mxc)}` };
const draw = (nodes: ReactNode[] | null) => renderToStaticMarkup(createElement('div', null, ...(nodes ?? [])));

const envRuns = Number(process.env.VEYRA_FUZZ_RUNS ?? '');
const RUNS = Number.isFinite(envRuns) && envRuns > 0 ? envRuns : 3000;
const envSeed = process.env.VEYRA_FUZZ_SEED;
const SEED = envSeed === undefined ? (process.env.VEYRA_FUZZ_RUNS ? Date.now() : 20261215) : Number(envSeed);

describe('hostile HTML, generated', () => {
  it('sanitises and draws any markup without throwing, keeping only allowed tags and attributes', () => {
    if (process.env.VEYRA_FUZZ_RUNS) console.log(`hostile HTML property run: ${RUNS} cases, seed ${SEED}`);
    fc.assert(
      fc.property(fragment, text, (formattedBody, body) => {
        const tree = sanitizeCustomHtmlToTree(formattedBody);
        expect(tree).toBeTruthy();
        expect(treeProblems(tree)).toEqual([]);
        const markup = draw(renderMessageBody({ body, format: 'org.matrix.custom.html', formattedBody }, options));
        expect(activeParts(markup)).toEqual([]);
      }),
      { numRuns: RUNS, seed: SEED, endOnFailure: true },
    );
  }, 600_000);
});

describe('markup that once broke the renderer', () => {
  // Each of these threw or drew nothing before; the row must fall back to the plain body.
  it.each([
    ['a frameset document', '<frameset></frameset>'],
    ['a frameset with a handler inside a div', '<div><frameset onload=x></div>'],
    ['a frameset after whitespace and comments', ' <!-- x --> <frameset><frame src="https://evil.example"></frameset>'],
    ['a frameset after head content', '<head><title>t</title></head><frameset cols="50%,50%"></frameset>'],
    ['a bare frame', '<frame>'],
  ])('%s gives the plain body', (_name, formattedBody) => {
    expect(() => sanitizeCustomHtmlToTree(formattedBody)).not.toThrow();
    expect(activeParts(sanitizeCustomHtml(formattedBody))).toEqual([]);
    const markup = draw(renderMessageBody({ body: 'plain body', format: 'org.matrix.custom.html', formattedBody }, options));
    expect(markup).toBe('<div>plain body</div>');
  });

  it.each([
    ['mutation XSS through MathML and style', '<math><mi><mglyph><style><img src=x onerror=alert(1)>'],
    ['noscript title break-out', '<noscript><p title="</noscript><img src=x onerror=alert(1)>">'],
    ['nested forms in MathML', '<form><math><mtext></form><form><mglyph><style></math><img src onerror=alert(1)>'],
    ['plaintext swallowing the rest', 'a<plaintext><b>b</b>'],
    ['template content', '<template><img src=x onerror=alert(1)></template>kept'],
  ])('%s draws nothing active', (_name, formattedBody) => {
    const tree = sanitizeCustomHtmlToTree(formattedBody);
    expect(treeProblems(tree)).toEqual([]);
    expect(activeParts(draw(renderMessageBody({ body: 'b', format: 'org.matrix.custom.html', formattedBody }, options)))).toEqual([]);
  });
});
