export {
  DEFAULT_MESSAGE_BODY_COMPONENTS,
  LARGE_CODE_BLOCK_LINES,
  renderMessageBody,
  renderMessageHtml,
  renderPlainBody,
  renderPureEmotions,
} from './renderMessageBody';
export type { MessageBodyComponents, MessageBodyInput, MessageRenderOptions } from './renderMessageBody';
export {
  DefaultCodeBlock,
  DefaultEmotion,
  DefaultImage,
  DefaultLink,
  DefaultPill,
  DefaultSpoiler,
} from './components';
export type { CodeBlockProps, EmotionProps, ImageProps, LinkProps, PillProps, SpoilerProps } from './components';
