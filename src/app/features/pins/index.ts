// Pinned messages of a room: the state, who may change it, the toggle, and
// the bar with the list of pins above the timeline.
export { PINNED_EVENTS_TYPE, canPin, parsePinnedEvents, togglePinned, pinsBase, afterPinSend, type PendingPins } from './rules';
export { usePinMessage, togglePin, currentPinned, canPinInRoom, type PinModel } from './usePinMessage';
export { PinnedMessages, pinnedSnippet, type PinnedMessagesProps } from './PinnedMessages';
