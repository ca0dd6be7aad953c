// The chat header, its search bar and typing line.
import './ChatHeader.css';

export { ChatHeader, ChatSearchBar, type ChatHeaderProps, type ChatSearchBarProps } from './ChatHeader';
export { TypingIndicator } from './TypingIndicator';
export { getDirectChatPartner, getHeaderNames, partnerDisplayName, type HeaderNames } from './headerRules';
