// Draws a message body: the sanitised HTML when the message has it, else
// the plain body, with emotions as icons, detected links, mention pills,
// code blocks and spoilers. Everything is drawn as React elements.
import { createElement, Fragment, type ComponentType, type ReactNode } from 'react';
import { detectLinks } from '../../../shared/plugins/link-detection';
import { codeLanguageFromClass } from '../../../shared/plugins/code-highlight';
import { domToReact, sanitizeCustomHtmlToTree, type DomRenderContext } from '../../../shared/utils/sanitize';
import { HTML_FORMAT } from '../eventView';
import { parseMessageForDisplay } from '../emotions';
import { getMentionPill, type PillLookup } from '../permalinks';
import { resolveText, type Translate } from '../text';
import {
  DefaultCodeBlock,
  DefaultEmotion,
  DefaultImage,
  DefaultLink,
  DefaultPill,
  DefaultSpoiler,
  type CodeBlockProps,
  type EmotionProps,
  type ImageProps,
  type LinkProps,
  type PillProps,
  type SpoilerProps,
} from './components';

/** Code blocks longer than this are drawn collapsed. */
export const LARGE_CODE_BLOCK_LINES = 14;

export interface MessageBodyComponents {
  Emotion: ComponentType<EmotionProps>;
  Link: ComponentType<LinkProps>;
  Pill: ComponentType<PillProps>;
  CodeBlock: ComponentType<CodeBlockProps>;
  Spoiler: ComponentType<SpoilerProps>;
  Image: ComponentType<ImageProps>;
}

export const DEFAULT_MESSAGE_BODY_COMPONENTS: MessageBodyComponents = {
  Emotion: DefaultEmotion,
  Link: DefaultLink,
  Pill: DefaultPill,
  CodeBlock: DefaultCodeBlock,
  Spoiler: DefaultSpoiler,
  Image: DefaultImage,
};

export interface MessageRenderOptions {
  t: Translate;
  /** Lookups for mention pills (see `createPillLookup`). */
  pills: PillLookup;
  /** Replacements for the default drawings. */
  components?: Partial<MessageBodyComponents>;
  /** The address to draw an "mxc://" image from; without one, images show their alt text. */
  resolveMediaUrl?: (mxc: string, emoticon: boolean) => string | undefined;
  /** Hosts whose links are permalinks (defaults to the configured ones). */
  permalinkHosts?: readonly string[];
}

function parts(options: MessageRenderOptions): MessageBodyComponents {
  return options.components ? { ...DEFAULT_MESSAGE_BODY_COMPONENTS, ...options.components } : DEFAULT_MESSAGE_BODY_COMPONENTS;
}

/** Emotions as icons, and links detected in the text between them unless `linkify` is off. */
function renderInlineText(text: string, c: MessageBodyComponents, keyPrefix: string, linkify: boolean): ReactNode[] {
  const out: ReactNode[] = [];
  parseMessageForDisplay(text).forEach((segment, i) => {
    const key = `${keyPrefix}e${i}`;
    if (typeof segment !== 'string') {
      out.push(createElement(c.Emotion, { key, emotion: segment, size: 'inline' }));
    } else if (!linkify) {
      out.push(segment);
    } else {
      detectLinks(segment).forEach((part, j) => {
        out.push(part.type === 'link' ? createElement(c.Link, { key: `${key}l${j}`, href: part.href, children: part.text }) : part.text);
      });
    }
  });
  return out;
}

/** A plain body: emotions as inline icons, other text with link detection. */
export function renderPlainBody(body: string, options: MessageRenderOptions): ReactNode[] {
  return renderInlineText(body, parts(options), 'p', true);
}

/** A pure-emotion body: the emotion icons alone, large. */
export function renderPureEmotions(body: string, options: MessageRenderOptions): ReactNode[] {
  const c = parts(options);
  return parseMessageForDisplay(body.trim()).flatMap((segment, i) =>
    typeof segment === 'string' ? [] : [createElement(c.Emotion, { key: `x${i}`, emotion: segment, size: 'large' })],
  );
}

function onlyText(el: Element): string | null {
  for (const child of Array.from(el.childNodes)) if (child.nodeType !== 3) return null;
  return el.textContent ?? '';
}

function countLines(code: string): number {
  return code.replace(/\n$/, '').split('\n').length;
}

/** The block's code element when it is the block's only content (white space aside). */
function soleCodeChild(pre: Element): Element | undefined {
  let code: Element | undefined;
  for (const node of Array.from(pre.childNodes)) {
    if (node.nodeType === 1) {
      if (code || (node as Element).localName !== 'code') return undefined;
      code = node as Element;
    } else if (node.nodeType === 3 && (node.nodeValue ?? '').trim() !== '') {
      return undefined;
    }
  }
  return code;
}

function renderCodeBlock(pre: Element, ctx: DomRenderContext, c: MessageBodyComponents): ReactNode {
  const code = soleCodeChild(pre);
  const text = (code ?? pre).textContent ?? '';
  const lineCount = countLines(text);
  const props: CodeBlockProps = {
    language: code ? codeLanguageFromClass(code.getAttribute('class')) : null,
    code: text,
    lineCount,
    isLarge: lineCount > LARGE_CODE_BLOCK_LINES,
    highlightable: code !== undefined && onlyText(code) !== null,
    children: createElement(Fragment, null, ...(code ? ctx.renderGrandchildren(code) : ctx.renderChildren())),
  };
  return createElement(c.CodeBlock, { key: ctx.key, ...props });
}

function intAttr(el: Element, name: string): number | undefined {
  const n = Number.parseInt(el.getAttribute(name) ?? '', 10);
  return Number.isFinite(n) && n > 0 ? n : undefined;
}

// Sanitised trees by formatted body, so redrawing a bubble does not sanitise
// again. The trees are only read after they are built.
const TREE_CACHE_SIZE = 256;
const treeCache = new Map<string, HTMLElement | null>();

function sanitizedTree(formattedBody: string): HTMLElement | null {
  const cached = treeCache.get(formattedBody);
  if (cached !== undefined) {
    treeCache.delete(formattedBody);
    treeCache.set(formattedBody, cached);
    return cached;
  }
  const tree = sanitizeCustomHtmlToTree(formattedBody);
  const visible = (tree.textContent ?? '').trim() !== '' || tree.querySelector('img, hr') !== null;
  const result = visible ? tree : null;
  treeCache.set(formattedBody, result);
  if (treeCache.size > TREE_CACHE_SIZE) treeCache.delete(treeCache.keys().next().value as string);
  return result;
}

/**
 * The sanitised HTML drawn as elements, or null when it sanitises to nothing
 * visible (the caller then draws the plain body).
 */
export function renderMessageHtml(formattedBody: string, options: MessageRenderOptions): ReactNode[] | null {
  if (formattedBody === '') return null;
  const tree = sanitizedTree(formattedBody);
  if (!tree) return null;
  const c = parts(options);

  const renderElement = (el: Element, ctx: DomRenderContext): ReactNode | undefined => {
    switch (el.localName) {
      case 'pre':
        return renderCodeBlock(el, ctx, c);
      case 'a': {
        const href = el.getAttribute('href');
        if (href === null) return undefined;
        const pill = getMentionPill(href, onlyText(el), options.pills, options.permalinkHosts);
        if (!pill) return undefined;
        return createElement(c.Pill, { key: ctx.key, pill, text: resolveText(pill.text, options.t) });
      }
      case 'span':
        if (!el.hasAttribute('data-mx-spoiler')) return undefined;
        return createElement(c.Spoiler, { key: ctx.key, children: ctx.renderChildren() });
      case 'img': {
        const src = el.getAttribute('src') ?? '';
        if (!src.startsWith('mxc://')) return null;
        const emoticon = el.hasAttribute('data-mx-emoticon');
        return createElement(c.Image, {
          key: ctx.key,
          mxc: src,
          emoticon,
          alt: el.getAttribute('alt') ?? undefined,
          title: el.getAttribute('title') ?? undefined,
          width: intAttr(el, 'width'),
          height: intAttr(el, 'height'),
          src: options.resolveMediaUrl?.(src, emoticon),
        });
      }
      default:
        return undefined;
    }
  };

  const renderText = (text: string, ctx: DomRenderContext): ReactNode => {
    const { ancestors } = ctx;
    if (ancestors.includes('code') || ancestors.includes('a') || ancestors.includes('pre')) return text;
    return createElement(Fragment, { key: ctx.key }, ...renderInlineText(text, c, `${ctx.key}t`, !ancestors.includes('span')));
  };

  return domToReact(tree, { renderElement, renderText });
}

export interface MessageBodyInput {
  /** The plain body, reply fallback already removed. */
  body: string;
  format?: unknown;
  formattedBody?: unknown;
}

/** The HTML drawing when the message has usable HTML, else the plain body. */
export function renderMessageBody(input: MessageBodyInput, options: MessageRenderOptions): ReactNode[] {
  if (input.format === HTML_FORMAT && typeof input.formattedBody === 'string' && input.formattedBody !== '') {
    const html = renderMessageHtml(input.formattedBody, options);
    if (html) return html;
  }
  return renderPlainBody(input.body, options);
}
