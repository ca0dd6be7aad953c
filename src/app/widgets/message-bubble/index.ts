// Message rows of the timeline: the bubble, its body and parts.
import './MessageBubble.css';

export { MessageBubble, type MessageBubbleProps, type BubbleActions } from './MessageBubble';
export { MessageBody, type MessageBodyProps } from './MessageBody';
export { MessageFallback, plainBodyOf } from './MessageFallback';
export { EmotionIcon, EMOTION_GLYPHS, SnippetText, type EmotionIconProps } from './EmotionIcon';
export { MemberAvatar, type MemberAvatarProps } from './MemberAvatar';
export { DeliveryMarkView, PollBlock, ReactionsRow, ReplyQuote } from './BubbleParts';
export { CHAT_BODY_COMPONENTS, COPIED_MS } from './bodyParts';
export { copyText } from './clipboard';
