import {
  NAVIGATION_DEFAULTS,
  isControlSection,
  isInlinePanelType,
  type ControlSection,
  type HistoryState,
  type InlinePanelProps,
  type NavigationState,
} from './types';

type NavLocation = Pick<NavigationState, 'activeSection' | 'selectedRoomId' | 'selectedSettingsSection'>;

/** Percent-encodes everything but unreserved characters (encodeURIComponent leaves "!" alone). */
function encodeSegment(value: string): string {
  return encodeURIComponent(value).replace(/[!'()*]/g, (c) => `%${c.charCodeAt(0).toString(16).toUpperCase()}`);
}

/** "#/chats/room/%21abc%3Aserver", "#/settings/general", "#/groups". */
export function buildNavigationHash(state: NavLocation): string {
  let hash = `#/${state.activeSection}`;
  if (state.selectedRoomId) hash += `/room/${encodeSegment(state.selectedRoomId)}`;
  if (state.selectedSettingsSection) hash += `/${encodeSegment(state.selectedSettingsSection)}`;
  return hash;
}

/**
 * The history URL when the router itself lives in the fragment (hash
 * routing): the readable part goes below the messenger's route, which takes
 * any sub-path, instead of replacing the router's fragment.
 * "#/im/chats/room/%21abc%3Aserver", or "#/app/im/groups" under the basename "/app".
 */
export function buildHashRoutedNavigationUrl(state: NavLocation, basename: string, clientPath = '/im'): string {
  const base = basename.replace(/^\/+|\/+$/g, '');
  return `#${base ? `/${base}` : ''}${clientPath}${buildNavigationHash(state).slice(1)}`;
}

/** The location a navigation hash names, or null when it is not one. */
export function parseNavigationHash(hash: string): NavLocation | null {
  if (!hash.startsWith('#/')) return null;
  const parts = hash.slice(2).split('/');
  const [section, ...rest] = parts;
  if (!isControlSection(section)) return null;
  let selectedRoomId: string | null = null;
  try {
    if (rest[0] === 'room') {
      if (!rest[1]) return null;
      selectedRoomId = decodeURIComponent(rest[1]);
      rest.splice(0, 2);
    }
    const selectedSettingsSection = rest[0] ? decodeURIComponent(rest[0]) : null;
    if (rest.length > 1) return null;
    return { activeSection: section as ControlSection, selectedRoomId, selectedSettingsSection };
  } catch {
    return null; // malformed percent-encoding
  }
}

/** Panel arguments that can travel in a history entry: plain values only, never callbacks or objects. */
export function plainPanelProps(props: InlinePanelProps): Record<string, string | number | boolean | null> {
  const plain: Record<string, string | number | boolean | null> = {};
  for (const [key, value] of Object.entries(props)) {
    if (value === null || typeof value === 'string' || typeof value === 'number' || typeof value === 'boolean') plain[key] = value;
  }
  return plain;
}

export function toHistoryState(state: NavigationState): HistoryState {
  return {
    type: 'nav',
    activeSection: state.activeSection,
    selectedRoomId: state.selectedRoomId,
    selectedSettingsSection: state.selectedSettingsSection,
    inlinePanel: state.inlinePanel,
    inlinePanelProps: state.inlinePanel ? plainPanelProps(state.inlinePanelProps) : {},
  };
}

/**
 * The store fields a history entry restores. Anything that is not one of our
 * entries (or is damaged) restores the defaults instead of failing.
 */
export function fromHistoryState(entry: unknown): Pick<NavigationState, 'activeSection' | 'selectedRoomId' | 'selectedSettingsSection' | 'inlinePanel' | 'inlinePanelProps'> {
  const defaults = {
    activeSection: NAVIGATION_DEFAULTS.activeSection,
    selectedRoomId: null,
    selectedSettingsSection: null,
    inlinePanel: null,
    inlinePanelProps: {},
  };
  if (!entry || typeof entry !== 'object' || (entry as { type?: unknown }).type !== 'nav') return defaults;
  const e = entry as Partial<HistoryState>;
  if (!isControlSection(e.activeSection)) return defaults;
  const inlinePanel = isInlinePanelType(e.inlinePanel) ? e.inlinePanel : null;
  return {
    activeSection: e.activeSection,
    selectedRoomId: typeof e.selectedRoomId === 'string' ? e.selectedRoomId : null,
    selectedSettingsSection: typeof e.selectedSettingsSection === 'string' ? e.selectedSettingsSection : null,
    inlinePanel,
    inlinePanelProps: inlinePanel && e.inlinePanelProps && typeof e.inlinePanelProps === 'object' ? plainPanelProps(e.inlinePanelProps) : {},
  };
}
