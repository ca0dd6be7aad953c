// Draws a sanitised tree as React elements. Markup is never handed to the
// page as a string: each node becomes an element whose tag and attributes
// are checked again here, and text goes in as text.
import { createElement, Fragment, type CSSProperties, type ReactNode } from 'react';
import { ALLOWED_ATTRIBUTES, ALLOWED_TAGS, isExternalHref, isHexColour } from './sanitizeCustomHtml';

export interface DomRenderContext {
  /** Stable React key of the node among its siblings. */
  readonly key: string;
  /** Tag names from the root down to the node's parent (lower case). */
  readonly ancestors: readonly string[];
  /** Draws the node's children with the same options. */
  renderChildren(): ReactNode[];
  /** Draws the children of one of the node's child elements (skipping that element itself). */
  renderGrandchildren(child: Element): ReactNode[];
}

export interface DomToReactOptions {
  /** Custom drawing for an element; `undefined` falls back to the default. */
  renderElement?: (el: Element, ctx: DomRenderContext) => ReactNode | undefined;
  /** Custom drawing for a text node; the default draws the text as it is. */
  renderText?: (text: string, ctx: DomRenderContext) => ReactNode;
}

const TAGS = new Set(ALLOWED_TAGS);
const VOID_TAGS = new Set(['br', 'hr', 'img']);
// Whitespace between table parts is not valid as a child there.
const NO_TEXT_CHILDREN = new Set(['table', 'thead', 'tbody', 'tr']);
const OL_TYPES = new Set(['1', 'a', 'A', 'i', 'I']);

/**
 * Reads a style attribute written by the sanitiser. Only the two colour
 * declarations it builds, with hex values, are taken.
 */
export function parseColourStyle(style: string | null): CSSProperties | undefined {
  if (!style) return undefined;
  const out: CSSProperties = {};
  for (const decl of style.split(';')) {
    const colon = decl.indexOf(':');
    if (colon < 0) continue;
    const prop = decl.slice(0, colon).trim().toLowerCase();
    const value = decl.slice(colon + 1).trim();
    if (!isHexColour(value)) continue;
    if (prop === 'color') out.color = value;
    else if (prop === 'background-color') out.backgroundColor = value;
  }
  return Object.keys(out).length > 0 ? out : undefined;
}

function allowed(el: Element, name: string): string | null {
  return (ALLOWED_ATTRIBUTES[el.localName] ?? []).includes(name) ? el.getAttribute(name) : null;
}

/**
 * The props an allowed element keeps by default. Links keep their target
 * only when it is an absolute address with an allowed scheme; images get no
 * source (drawing media needs the caller's media resolver).
 */
export function defaultElementProps(el: Element): Record<string, unknown> {
  const props: Record<string, unknown> = {};
  const style = parseColourStyle(allowed(el, 'style'));
  if (style) props.style = style;
  switch (el.localName) {
    case 'font': {
      const color = allowed(el, 'color');
      if (color && /^#?[\w]+$/.test(color)) props.color = color;
      break;
    }
    case 'ol': {
      const start = Number.parseInt(allowed(el, 'start') ?? '', 10);
      if (Number.isFinite(start)) props.start = start;
      const type = allowed(el, 'type');
      if (type && OL_TYPES.has(type)) props.type = type;
      break;
    }
    case 'code': {
      const cls = (allowed(el, 'class') ?? '').split(/\s+/).filter((c) => /^language-/i.test(c));
      if (cls.length > 0) props.className = cls.join(' ');
      break;
    }
    case 'a': {
      const name = allowed(el, 'name');
      if (name) props.name = name;
      const href = allowed(el, 'href');
      if (href !== null && isExternalHref(href)) {
        props.href = href.trim();
        props.target = '_blank';
        props.rel = 'noreferrer noopener';
      }
      break;
    }
    default:
      break;
  }
  return props;
}

function defaultElement(el: Element, ctx: DomRenderContext): ReactNode {
  const tag = el.localName;
  if (!TAGS.has(tag)) return createElement(Fragment, { key: ctx.key }, ...ctx.renderChildren());
  if (tag === 'img') return null;
  const props: Record<string, unknown> = { ...defaultElementProps(el), key: ctx.key };
  // A link that may not navigate is only its text.
  if (tag === 'a' && props.href === undefined) return createElement('span', { key: ctx.key }, ...ctx.renderChildren());
  if (VOID_TAGS.has(tag)) return createElement(tag, props);
  return createElement(tag, props, ...ctx.renderChildren());
}

function renderNodes(parent: Node, ancestors: readonly string[], options: DomToReactOptions, keyPrefix: string): ReactNode[] {
  const out: ReactNode[] = [];
  const parentTag = ancestors[ancestors.length - 1];
  parent.childNodes.forEach((node, index) => {
    const key = `${keyPrefix}${index}`;
    if (node.nodeType === 3) {
      const text = node.nodeValue ?? '';
      if (text === '' || (parentTag && NO_TEXT_CHILDREN.has(parentTag) && text.trim() === '')) return;
      const ctx: DomRenderContext = { key, ancestors, renderChildren: () => [], renderGrandchildren: () => [] };
      out.push(options.renderText ? options.renderText(text, ctx) : text);
      return;
    }
    if (node.nodeType !== 1) return;
    const el = node as Element;
    const childAncestors = [...ancestors, el.localName];
    const ctx: DomRenderContext = {
      key,
      ancestors,
      renderChildren: () => renderNodes(el, childAncestors, options, `${key}.`),
      renderGrandchildren: (child) =>
        child.parentNode === el ? renderNodes(child, [...childAncestors, child.localName], options, `${key}.c.`) : [],
    };
    const custom = options.renderElement?.(el, ctx);
    out.push(custom !== undefined ? custom : defaultElement(el, ctx));
  });
  return out;
}

/** React nodes for the children of `root` (a tree from `sanitizeCustomHtmlToTree`). */
export function domToReact(root: Node, options: DomToReactOptions = {}): ReactNode[] {
  return renderNodes(root, [], options, '');
}
