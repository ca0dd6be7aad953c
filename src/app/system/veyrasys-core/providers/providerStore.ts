// The provider store: the one registry through which providers (the client's
// own call provider now, installed apps later) meet the messenger's screens.
// Memory only, one per page, empty at start.
import { useStore } from 'zustand';
import { createStore, type StoreApi } from 'zustand/vanilla';
import { sameNavigationItem, withNavigationItem } from './rules';
import type {
  ActiveCallPanelComponent,
  CallInfo,
  ChatHeaderActionsHandler,
  ChatHeaderInlineRegistration,
  IncomingCallOverlayComponent,
  NavigationMenuItemRegistration,
  ProviderRegistration,
  VoIPProviderAPI,
} from './types';

export interface ProviderStoreState {
  providers: ReadonlyMap<string, ProviderRegistration>;
  activeVoIPProvider: string | null;
  voipAPI: VoIPProviderAPI | null;
  incomingCall: CallInfo | null;
  activeCall: CallInfo | null;
  chatHeaderActions: ReadonlyMap<string, ChatHeaderActionsHandler>;
  incomingCallOverlay: IncomingCallOverlayComponent | null;
  activeCallPanel: ActiveCallPanelComponent | null;
  navigationMenuItems: readonly NavigationMenuItemRegistration[];
  chatHeaderInlinePanels: ReadonlyMap<string, readonly ChatHeaderInlineRegistration[]>;
}

export interface ProviderStoreActions {
  registerProvider(registration: ProviderRegistration): void;
  unregisterProvider(appId: string): void;
  registerVoIPProvider(appId: string, api: VoIPProviderAPI): void;
  unregisterVoIPProvider(appId: string): void;
  setIncomingCall(call: CallInfo | null): void;
  setActiveCall(call: CallInfo | null): void;
  registerChatHeaderActions(appId: string, handler: ChatHeaderActionsHandler): void;
  unregisterChatHeaderActions(appId: string): void;
  registerIncomingCallOverlay(component: IncomingCallOverlayComponent | null): void;
  registerActiveCallPanel(component: ActiveCallPanelComponent | null): void;
  registerNavigationMenuItem(item: NavigationMenuItemRegistration): void;
  unregisterNavigationMenuItem(itemId: string): void;
  registerChatHeaderInlinePanel(appId: string, panel: ChatHeaderInlineRegistration): void;
  unregisterChatHeaderInlinePanel(appId: string, panelId: string): void;
  getInlinePanelById(appId: string, panelId: string): ChatHeaderInlineRegistration | null;
}

export type ProviderStore = ProviderStoreState & ProviderStoreActions;

const EMPTY: ProviderStoreState = {
  providers: new Map(),
  activeVoIPProvider: null,
  voipAPI: null,
  incomingCall: null,
  activeCall: null,
  chatHeaderActions: new Map(),
  incomingCallOverlay: null,
  activeCallPanel: null,
  navigationMenuItems: [],
  chatHeaderInlinePanels: new Map(),
};

function withEntry<K, V>(map: ReadonlyMap<K, V>, key: K, value: V): Map<K, V> {
  const next = new Map(map);
  next.set(key, value);
  return next;
}

function withoutEntry<K, V>(map: ReadonlyMap<K, V>, key: K): ReadonlyMap<K, V> {
  if (!map.has(key)) return map;
  const next = new Map(map);
  next.delete(key);
  return next;
}

export function createProviderStore(): StoreApi<ProviderStore> {
  return createStore<ProviderStore>()((set, get) => ({
    ...EMPTY,
    registerProvider: (registration) => set((s) => ({ providers: withEntry(s.providers, registration.appId, registration) })),
    unregisterProvider: (appId) => {
      get().unregisterVoIPProvider(appId);
      get().unregisterChatHeaderActions(appId);
      set((s) => ({ providers: withoutEntry(s.providers, appId) }));
    },
    registerVoIPProvider: (appId, api) => set({ activeVoIPProvider: appId, voipAPI: api }),
    unregisterVoIPProvider: (appId) => {
      if (get().activeVoIPProvider !== appId) return;
      set({ activeVoIPProvider: null, voipAPI: null, incomingCall: null, activeCall: null });
    },
    setIncomingCall: (call) => set({ incomingCall: call }),
    setActiveCall: (call) => set({ activeCall: call }),
    registerChatHeaderActions: (appId, handler) => set((s) => ({ chatHeaderActions: withEntry(s.chatHeaderActions, appId, handler) })),
    unregisterChatHeaderActions: (appId) => set((s) => ({ chatHeaderActions: withoutEntry(s.chatHeaderActions, appId) })),
    registerIncomingCallOverlay: (component) => set({ incomingCallOverlay: component }),
    registerActiveCallPanel: (component) => set({ activeCallPanel: component }),
    registerNavigationMenuItem: (item) => {
      const existing = get().navigationMenuItems.find((i) => i.id === item.id);
      // Unchanged: no notification, so a screen that registers while drawing cannot loop.
      if (existing && sameNavigationItem(existing, item)) return;
      set((s) => ({ navigationMenuItems: withNavigationItem(s.navigationMenuItems, item) }));
    },
    unregisterNavigationMenuItem: (itemId) => {
      if (!get().navigationMenuItems.some((i) => i.id === itemId)) return;
      set((s) => ({ navigationMenuItems: s.navigationMenuItems.filter((i) => i.id !== itemId) }));
    },
    registerChatHeaderInlinePanel: (appId, panel) =>
      set((s) => {
        const list = s.chatHeaderInlinePanels.get(appId) ?? [];
        const index = list.findIndex((p) => p.id === panel.id);
        const next = index >= 0 ? list.map((p, i) => (i === index ? panel : p)) : [...list, panel];
        return { chatHeaderInlinePanels: withEntry(s.chatHeaderInlinePanels, appId, next) };
      }),
    unregisterChatHeaderInlinePanel: (appId, panelId) =>
      set((s) => {
        const list = s.chatHeaderInlinePanels.get(appId);
        if (!list?.some((p) => p.id === panelId)) return {};
        return { chatHeaderInlinePanels: withEntry(s.chatHeaderInlinePanels, appId, list.filter((p) => p.id !== panelId)) };
      }),
    getInlinePanelById: (appId, panelId) => get().chatHeaderInlinePanels.get(appId)?.find((p) => p.id === panelId) ?? null,
  }));
}

/** The page's provider store. */
export const providerStore = createProviderStore();

export function useProviderStore<T>(selector: (state: ProviderStore) => T): T {
  return useStore(providerStore, selector);
}
