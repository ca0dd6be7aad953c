export {
  navigationStore,
  useNavigationStore,
  createNavigationStore,
  NAVIGATION_STORAGE_KEY,
  setNavigationUrlBuilder,
  type NavigationEnvironment,
  type HistoryPort,
  type PopStateTarget,
} from './navigationStore';
export {
  CONTROL_SECTIONS,
  INLINE_PANEL_TYPES,
  NAVIGATION_DEFAULTS,
  isControlSection,
  isInlinePanelType,
  type ControlSection,
  type HistoryState,
  type InlinePanelArgs,
  type InlinePanelProps,
  type InlinePanelType,
  type NavigationActions,
  type NavigationState,
  type NavigationStore,
  type PanelStackEntry,
} from './types';
export { buildHashRoutedNavigationUrl, buildNavigationHash, parseNavigationHash, toHistoryState, fromHistoryState } from './historyUrl';
export * from './layout';
export { inlinePanelTitle, ROOM_BOUND_PANELS, ROOM_NOT_FOUND, PANEL_NOT_IMPLEMENTED, UNKNOWN_PANEL_TITLE, type TitleText, type PanelTitleContext } from './panels';
export { parseWebAppDeepLink, type WebAppDeepLink } from './deepLink';
