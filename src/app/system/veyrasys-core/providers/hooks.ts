// What screens read from the provider store; each recomputes only when its
// inputs change.
import { useMemo } from 'react';
import { collectChatHeaderActions, inlinePanelsForRoom } from './rules';
import { useProviderStore } from './providerStore';
import type { ChatHeaderAction, ChatHeaderInlineRegistration } from './types';

/** The chat-header actions of every provider for the room; a handler registered later shows at once. */
export function useChatHeaderActions(roomId: string): ChatHeaderAction[] {
  const handlers = useProviderStore((s) => s.chatHeaderActions);
  return useMemo(() => collectChatHeaderActions(handlers, roomId), [handlers, roomId]);
}

/** The inline panels of every app (null: all of them) or those available in the room. */
export function useChatHeaderInlinePanels(roomId: string | null): ChatHeaderInlineRegistration[] {
  const panels = useProviderStore((s) => s.chatHeaderInlinePanels);
  return useMemo(() => inlinePanelsForRoom(panels, roomId), [panels, roomId]);
}

export const useIncomingCall = () => useProviderStore((s) => s.incomingCall);
export const useActiveCall = () => useProviderStore((s) => s.activeCall);
export const useNavigationMenuItems = () => useProviderStore((s) => s.navigationMenuItems);
export const useActiveVoIPProvider = () => useProviderStore((s) => s.activeVoIPProvider);
