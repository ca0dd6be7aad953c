// What apps add to the messenger's own screens, the light parts: the
// background loader of provider apps (it loads the runtime only when there is
// one to run), rail items, chat-header panel buttons and the rules. The
// panels that run an app are in ./panels (loaded with the app screens).
export { ProviderAppsAutoLoader, useProviderAppIds, useStartAfterQuiet, PROVIDER_START_DELAY_MS } from './ProviderAppsAutoLoader';
export { RailAppItems, type RailAppItemsProps } from './RailAppItems';
export { HeaderPanelButtons, type HeaderPanelButtonsProps, type OpenCompactPanel } from './HeaderPanelButtons';
export { useProviderPanelTitle } from './useProviderPanelTitle';
export { NamedIcon } from './NamedIcon';
export { panelRoomName, panelClick, panelsAt, localpart, HEADER_POSITIONS, type PanelRoomFacts } from './rules';
import './providerSlots.css';
