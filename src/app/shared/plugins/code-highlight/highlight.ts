// Code highlighting for code blocks. The highlighter's output is read back
// into a small token tree (class names and text) so that it is drawn as
// React elements like every other message part.
import type { HLJSApi } from 'highlight.js';

export type HighlightNode = string | { className: string; children: HighlightNode[] };

// Short names some senders write that the grammars do not alias the same way.
const LANGUAGE_ALIASES: Readonly<Record<string, string>> = {
  rs: 'rust',
  js: 'javascript',
  ts: 'typescript',
};

/** The language named by a code element's class ("language-…"), as written, or null. */
export function codeLanguageFromClass(className: string | null | undefined): string | null {
  for (const cls of (className ?? '').split(/\s+/)) {
    const m = /^language-(.+)$/i.exec(cls);
    if (m) return m[1];
  }
  return null;
}

/** The grammar name to highlight a language label with. */
export function normalizeCodeLanguage(language: string | null | undefined): string | null {
  if (!language) return null;
  const name = language.replace(/^language-/i, '').toLowerCase();
  if (name === '') return null;
  return LANGUAGE_ALIASES[name] ?? name;
}

const ENTITIES: Readonly<Record<string, string>> = {
  amp: '&', lt: '<', gt: '>', quot: '"', '#x27': "'", '#39': "'", apos: "'",
};

function decodeEntities(text: string): string {
  return text.replace(/&(#x27|#39|amp|lt|gt|quot|apos);/g, (_m, name: string) => ENTITIES[name]);
}

/**
 * Reads the highlighter's output (only `<span class="…">`, `</span>` and
 * escaped text) into a token tree. Anything else is kept as text.
 */
export function parseHighlightOutput(html: string): HighlightNode[] {
  const root: HighlightNode[] = [];
  const stack: HighlightNode[][] = [root];
  const re = /<span class="([^"]*)">|<\/span>|[^<]+|</g;
  let m: RegExpExecArray | null;
  while ((m = re.exec(html)) !== null) {
    const top = stack[stack.length - 1];
    if (m[0].startsWith('<span')) {
      const node = { className: m[1], children: [] as HighlightNode[] };
      top.push(node);
      stack.push(node.children);
    } else if (m[0] === '</span>') {
      if (stack.length > 1) stack.pop();
    } else {
      const text = decodeEntities(m[0]);
      const last = top[top.length - 1];
      if (typeof last === 'string') top[top.length - 1] = last + text;
      else top.push(text);
    }
  }
  return root;
}

let loading: Promise<HLJSApi> | undefined;

/** Loads the highlighter once; a failed load may be retried later. */
export function loadHighlighter(): Promise<HLJSApi> {
  loading ??= import('./highlighterBundle').then(
    (m) => m.default,
    (err: unknown) => {
      loading = undefined;
      throw err;
    },
  );
  return loading;
}

/**
 * Highlights `code` as `language` (a label such as "js" or "language-rust").
 * Null when the language is missing or unknown or highlighting fails: the
 * block is then drawn plain.
 */
export function highlightCode(hljs: HLJSApi, code: string, language: string | null | undefined): HighlightNode[] | null {
  const name = normalizeCodeLanguage(language);
  if (!name || !hljs.getLanguage(name)) return null;
  try {
    return parseHighlightOutput(hljs.highlight(code, { language: name, ignoreIllegals: true }).value);
  } catch {
    return null;
  }
}
