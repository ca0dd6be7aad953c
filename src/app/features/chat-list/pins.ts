// Pinned and archived rooms of the lists. The archive record keeps them; until
// a screen provides that record the lists have no pins and nothing archived.
import { createContext, useContext } from 'react';

export interface ChatListPins {
  /** Pinned order of the normal lists. */
  pinnedIds: readonly string[];
  /** Pinned order inside the archive view. */
  archivedPinnedIds: readonly string[];
  archivedIds: ReadonlySet<string>;
}

export const NO_PINS: ChatListPins = Object.freeze({ pinnedIds: [], archivedPinnedIds: [], archivedIds: new Set<string>() });

export const ChatListPinsContext = createContext<ChatListPins>(NO_PINS);

export function useChatListPins(): ChatListPins {
  return useContext(ChatListPinsContext);
}
