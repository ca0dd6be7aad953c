import { createElement, useEffect, useState, type ReactNode } from 'react';
import { highlightCode, loadHighlighter, normalizeCodeLanguage, type HighlightNode } from './highlight';

/**
 * The highlighted tokens of `code`, or null until the highlighter has loaded
 * (and for unknown languages or failures, which stay plain).
 */
export function useHighlightedCode(code: string, language: string | null | undefined): HighlightNode[] | null {
  const [result, setResult] = useState<{ code: string; language: string | null | undefined; nodes: HighlightNode[] | null } | null>(null);
  const wanted = normalizeCodeLanguage(language) !== null;
  useEffect(() => {
    // Without a language the block stays plain; the grammars are not loaded for it.
    if (!wanted) return undefined;
    let cancelled = false;
    loadHighlighter()
      .then((hljs) => {
        if (!cancelled) setResult({ code, language, nodes: highlightCode(hljs, code, language) });
      })
      .catch((err: unknown) => {
        console.warn('[CodeHighlight] Failed to load the highlighter:', err);
      });
    return () => {
      cancelled = true;
    };
  }, [code, language, wanted]);
  return result && result.code === code && result.language === language ? result.nodes : null;
}

/** React nodes for a token tree; classes are the highlighter's theme classes. */
export function renderHighlightNodes(nodes: readonly HighlightNode[], keyPrefix = ''): ReactNode[] {
  return nodes.map((node, i) =>
    typeof node === 'string'
      ? node
      : createElement('span', { key: `${keyPrefix}${i}`, className: node.className }, ...renderHighlightNodes(node.children, `${keyPrefix}${i}.`)),
  );
}
