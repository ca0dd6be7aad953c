export {
  codeLanguageFromClass,
  highlightCode,
  loadHighlighter,
  normalizeCodeLanguage,
  parseHighlightOutput,
} from './highlight';
export type { HighlightNode } from './highlight';
export { renderHighlightNodes, useHighlightedCode } from './useHighlightedCode';
