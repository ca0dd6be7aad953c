// The app slots that run an app (compact panel, inline panel body); loaded
// with the app screens, not with the messenger.
export { CompactAppPanel, type CompactAppPanelProps } from './CompactAppPanel';
export { ProviderPanelBody, roomFacts } from './ProviderPanelBody';
