// The one gate every received `formatted_body` passes before it is drawn.
// DOMPurify does the parsing and the coarse tag/attribute filtering; the
// Matrix-specific rewrites (colours, external images, links, code classes,
// nesting depth) run on the cleaned tree afterwards.
import DOMPurify, { type Config, type DOMPurify as Purifier } from 'dompurify';

export const ALLOWED_TAGS: readonly string[] = [
  'font', 'del', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'blockquote', 'p', 'a', 'ul', 'ol', 'sup', 'sub', 'li',
  'b', 'i', 'u', 'strong', 'em', 'strike', 's', 'code', 'hr', 'br', 'div', 'table', 'thead', 'tbody', 'tr',
  'th', 'td', 'caption', 'pre', 'span', 'img', 'details', 'summary',
];

/** Elements dropped together with everything inside them. */
export const DROPPED_WITH_CONTENT: readonly string[] = ['style', 'script', 'textarea', 'option', 'noscript', 'mx-reply'];

const MD = ['data-md'];
const COLOURS = ['style', 'data-mx-bg-color', 'data-mx-color'];

/** Attributes each allowed tag may keep; tags not listed keep none. */
export const ALLOWED_ATTRIBUTES: Readonly<Record<string, readonly string[]>> = {
  font: [...COLOURS, 'color'],
  span: [...COLOURS, 'data-mx-spoiler', 'data-mx-maths', 'data-mx-pill', 'data-mx-ping', ...MD],
  div: ['data-mx-maths'],
  blockquote: MD, h1: MD, h2: MD, h3: MD, h4: MD, h5: MD, h6: MD,
  ul: MD, strong: MD, i: MD, em: MD, u: MD, s: MD, del: MD,
  pre: [...MD, 'class'],
  ol: ['start', 'type', ...MD],
  a: ['name', 'target', 'href', 'rel', ...MD],
  img: ['width', 'height', 'alt', 'title', 'src', 'data-mx-emoticon'],
  code: ['class', ...MD],
};

const ALL_ATTRIBUTES = [...new Set(Object.values(ALLOWED_ATTRIBUTES).flat())];

/** Link schemes a message may point at. */
export const ALLOWED_SCHEMES: readonly string[] = ['https', 'http', 'ftp', 'mailto', 'magnet'];

/** Nesting deeper than this is cut off (top-level elements are level 1). */
export const MAX_NESTING_DEPTH = 100;

const HEX_COLOUR = /^#(?:[0-9a-fA-F]{3}|[0-9a-fA-F]{6})$/;

export function isHexColour(value: string | null | undefined): value is string {
  return typeof value === 'string' && HEX_COLOUR.test(value);
}

/**
 * Whether a link target may stay on a sanitised link. Relative targets pass
 * here (they are kept as data); whether a link may navigate is decided by
 * `isExternalHref` when it is drawn.
 */
export function isAllowedHref(value: string): boolean {
  const v = value.trim();
  if (v.startsWith('//')) return false;
  if (v.startsWith('#') || v.startsWith('/')) return true;
  const colon = v.indexOf(':');
  if (colon < 0) return true;
  return ALLOWED_SCHEMES.includes(v.slice(0, colon).toLowerCase());
}

/**
 * Whether a link may be opened: only absolute addresses with an allowed
 * scheme. A relative target ("/…", "#…", or no scheme at all) would resolve
 * against the client's own origin and navigate the messenger itself, so it
 * is drawn as text instead.
 */
export function isExternalHref(value: string): boolean {
  const v = value.trim();
  const colon = v.indexOf(':');
  if (colon <= 0 || v.startsWith('/') || v.startsWith('#')) return false;
  return ALLOWED_SCHEMES.includes(v.slice(0, colon).toLowerCase());
}

const ESCAPES: Readonly<Record<string, string>> = {
  '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;',
};

/** Escapes text for use inside HTML text or a quoted attribute. */
export function sanitizeText(text: string): string {
  return text.replace(/[&<>"']/g, (c) => ESCAPES[c]);
}

const PURIFY_CONFIG: Config = {
  ALLOWED_TAGS: [...ALLOWED_TAGS],
  ALLOWED_ATTR: ALL_ATTRIBUTES,
  ALLOW_DATA_ATTR: false,
  ALLOW_ARIA_ATTR: false,
  FORBID_CONTENTS: [...DROPPED_WITH_CONTENT],
  KEEP_CONTENT: true,
  // Link and image targets are judged below (isAllowedHref, mxc images), so
  // the library's own URI filter must not drop "mxc://" sources first.
  ALLOWED_URI_REGEXP: /^/,
  RETURN_DOM: true,
};

let purifier: Purifier | undefined;

function getPurifier(): Purifier {
  if (purifier) return purifier;
  if (DOMPurify.isSupported) purifier = DOMPurify;
  else if (typeof window !== 'undefined') purifier = DOMPurify(window);
  else throw new Error('sanitizeCustomHtml needs a DOM');
  return purifier;
}

function rebuildColourStyle(el: Element): void {
  const parts: string[] = [];
  const bg = el.getAttribute('data-mx-bg-color');
  const fg = el.getAttribute('data-mx-color');
  if (isHexColour(bg)) parts.push(`background-color: ${bg}`);
  if (isHexColour(fg)) parts.push(`color: ${fg}`);
  if (parts.length > 0) el.setAttribute('style', parts.join('; '));
  else el.removeAttribute('style');
}

function replaceExternalImage(img: Element): void {
  const src = img.getAttribute('src') ?? '';
  if (src === '' || src.startsWith('mxc://')) return;
  const link = img.ownerDocument.createElement('a');
  link.setAttribute('href', src);
  link.setAttribute('rel', 'noopener');
  link.setAttribute('target', '_blank');
  link.textContent = img.getAttribute('alt') || src;
  img.replaceWith(link);
}

function fixLink(a: Element): void {
  const href = a.getAttribute('href');
  if (href === null || !isAllowedHref(href)) {
    a.removeAttribute('href');
    a.removeAttribute('target');
    a.removeAttribute('rel');
    return;
  }
  a.setAttribute('rel', 'noopener');
  a.setAttribute('target', '_blank');
}

function keepLanguageClasses(code: Element): void {
  const classes = (code.getAttribute('class') ?? '').split(/\s+/).filter((c) => /^language-/i.test(c));
  if (classes.length > 0) code.setAttribute('class', classes.join(' '));
  else code.removeAttribute('class');
}

function keepTagAttributes(el: Element): void {
  const allowed = ALLOWED_ATTRIBUTES[el.localName] ?? [];
  for (const name of el.getAttributeNames()) {
    if (!allowed.includes(name)) el.removeAttribute(name);
  }
}

function cutDeepNesting(parent: Element, depth: number): void {
  for (const child of Array.from(parent.children)) {
    if (depth > MAX_NESTING_DEPTH) child.remove();
    else cutDeepNesting(child, depth + 1);
  }
}

let emptyDocument: Document | undefined;

/** A fresh empty tree in an inert document. */
function emptyTree(): HTMLElement {
  emptyDocument ??= document.implementation.createHTMLDocument('');
  return emptyDocument.createElement('body');
}

function cleanTree(html: string): HTMLElement {
  const root = getPurifier().sanitize(html, { ...PURIFY_CONFIG, RETURN_DOM: true }) as unknown as HTMLElement | null;
  // Markup that the parser turns into a document without a body (a
  // <frameset> before any content, for one) comes back as nothing at all.
  if (!root || typeof root.querySelectorAll !== 'function') return emptyTree();
  for (const el of Array.from(root.querySelectorAll('font, span'))) rebuildColourStyle(el);
  for (const img of Array.from(root.querySelectorAll('img'))) replaceExternalImage(img);
  for (const a of Array.from(root.querySelectorAll('a'))) fixLink(a);
  for (const code of Array.from(root.querySelectorAll('code'))) keepLanguageClasses(code);
  for (const el of Array.from(root.querySelectorAll('*'))) keepTagAttributes(el);
  cutDeepNesting(root, 1);
  return root;
}

/**
 * Sanitises `html` and returns the cleaned tree (the children of the
 * returned element). The tree belongs to an inert document: nothing in it
 * loads or runs. Draw it with `domToReact`, never as a markup string.
 *
 * Never throws: input it cannot clean gives an empty tree, which the
 * message renderer draws as the plain body.
 */
export function sanitizeCustomHtmlToTree(html: string): HTMLElement {
  if (typeof html !== 'string' || html === '') return emptyTree();
  try {
    return cleanTree(html);
  } catch {
    return emptyTree();
  }
}

/** The sanitised HTML text of `html` ("" for an empty input). */
export function sanitizeCustomHtml(html: string): string {
  if (html === '') return '';
  return sanitizeCustomHtmlToTree(html).innerHTML;
}
