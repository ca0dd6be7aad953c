// The provider store and its records: built-in providers register here
// directly, installed apps through their host interface.
export type * from './types';
export { providerStore, createProviderStore, useProviderStore, type ProviderStore, type ProviderStoreState, type ProviderStoreActions } from './providerStore';
export { getVoIPActions, NO_VOIP_PROVIDER, type VoIPActions } from './voipActions';
export { collectChatHeaderActions, isActionShown, actionTestId, inlinePanelsForRoom, DEFAULT_NAVIGATION_ORDER } from './rules';
export { useChatHeaderActions, useChatHeaderInlinePanels, useIncomingCall, useActiveCall, useNavigationMenuItems, useActiveVoIPProvider } from './hooks';
