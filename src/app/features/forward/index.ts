// Forwarding a message into another room.
export { ForwardMessageModal, forwardContentFor, type ForwardMessageModalProps } from './ForwardMessageModal';
export { buildForwardContent, escapeForwardHtml, filterForwardRooms, FORWARDED_KEY, MEDIA_MSGTYPES, type ForwardSource, type ForwardedMeta } from './rules';
