export {
  ALLOWED_ATTRIBUTES,
  ALLOWED_SCHEMES,
  ALLOWED_TAGS,
  DROPPED_WITH_CONTENT,
  MAX_NESTING_DEPTH,
  isAllowedHref,
  isExternalHref,
  isHexColour,
  sanitizeCustomHtml,
  sanitizeCustomHtmlToTree,
  sanitizeText,
} from './sanitizeCustomHtml';
export { defaultElementProps, domToReact, parseColourStyle } from './domToReact';
export type { DomRenderContext, DomToReactOptions } from './domToReact';
