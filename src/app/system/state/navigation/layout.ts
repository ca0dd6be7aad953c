import { clampWidth, parseStoredPanelWidth as parseStoredWidth } from '../../../shared/ui/panelWidth';
import type { ControlSection, InlinePanelType } from './types';

/** Below this window width the sidebar and the main area take turns. */
export const NARROW_LAYOUT_MAX_WIDTH = 1024;
/** Below this width the rail gives way to the bottom tab bar. */
export const PHONE_LAYOUT_MAX_WIDTH = 768;

export const CHAT_LIST_PANEL_NAME = 'chat-list';
export const PANEL_WIDTH_DEFAULT = 424;
export const PANEL_WIDTH_MIN = 280;
export const PANEL_WIDTH_MAX = 600;
export const PANEL_WIDTH_STEP = 8;
export const PANEL_WIDTH_BIG_STEP = 32;

/** What the messenger screen knows when it decides its layout. */
export interface MessengerViewState {
  activeSection: ControlSection;
  selectedRoomId: string | null;
  /** The selected room is one the client has. */
  selectedRoomKnown: boolean;
  inlinePanel: InlinePanelType | null;
  anonBrowserOpen: boolean;
  fullScreenAppId: string | null;
  publicPreview: boolean;
  devicesPageOpen: boolean;
  settingsPage: string | null;
  profilePage: string | null;
}

export type MainAreaContent =
  | 'anon-browser'
  | 'fullscreen-app'
  | 'inline-panel'
  | 'devices'
  | 'settings'
  | 'profile'
  | 'apps'
  | 'public-preview'
  | 'room'
  | 'empty';

/** The one thing the main area shows; the first matching rule wins. */
export function chooseMainArea(v: MessengerViewState): MainAreaContent {
  if (v.anonBrowserOpen) return 'anon-browser';
  if (v.fullScreenAppId) return 'fullscreen-app';
  if (v.inlinePanel) return 'inline-panel';
  if (v.devicesPageOpen) return 'devices';
  if (v.activeSection === 'settings') return 'settings';
  if (v.activeSection === 'profile') return 'profile';
  if (v.activeSection === 'apps') return 'apps';
  if (v.publicPreview) return 'public-preview';
  if (v.selectedRoomId && v.selectedRoomKnown) return 'room';
  return 'empty';
}

/**
 * Whether a detail view covers the list on narrow windows. A selected room the
 * client does not know (yet) does not count: the list stays up until it arrives
 * instead of leaving a blank screen.
 */
export function isDetailViewOpen(v: MessengerViewState): boolean {
  return (
    (v.selectedRoomId !== null && v.selectedRoomKnown) ||
    v.inlinePanel !== null ||
    v.fullScreenAppId !== null ||
    v.anonBrowserOpen ||
    v.publicPreview ||
    v.devicesPageOpen ||
    v.settingsPage !== null ||
    v.profilePage !== null
  );
}

export interface MessengerLayout {
  showRail: boolean;
  showTabBar: boolean;
  showSidebar: boolean;
  /** The sidebar fills the window (narrow layouts). */
  sidebarFullWidth: boolean;
  showMainArea: boolean;
  /** Outer padding and gaps in px; 0 also means no rounded corners or shadows. */
  spacing: 12 | 8 | 0;
}

export function messengerLayout(width: number, v: MessengerViewState): MessengerLayout {
  const narrow = width < NARROW_LAYOUT_MAX_WIDTH;
  const phone = width < PHONE_LAYOUT_MAX_WIDTH;
  const takeover = v.fullScreenAppId !== null || v.anonBrowserOpen;

  // A public preview also takes the narrow screen; otherwise two full-width views would stack.
  const sidebarYields =
    (v.selectedRoomId !== null && v.selectedRoomKnown) ||
    v.publicPreview ||
    v.inlinePanel !== null ||
    v.devicesPageOpen ||
    v.settingsPage !== null ||
    v.profilePage !== null;
  const showSidebar = !takeover && !(narrow && sidebarYields);

  const mainHasContent =
    (v.selectedRoomId !== null && v.selectedRoomKnown) ||
    v.publicPreview ||
    v.activeSection === 'settings' ||
    v.activeSection === 'profile' ||
    v.activeSection === 'apps' ||
    v.devicesPageOpen ||
    v.inlinePanel !== null ||
    takeover;
  const showMainArea = !narrow || mainHasContent;

  return {
    showRail: !phone,
    showTabBar: phone && !isDetailViewOpen(v),
    showSidebar,
    sidebarFullWidth: narrow && showSidebar,
    // On narrow windows something must always be on screen: the list, at least.
    showMainArea: showMainArea || (narrow && !showSidebar),
    spacing: phone ? 0 : narrow ? 8 : 12,
  };
}

/** A stored sidebar width, used only when it is an integer within the allowed range. */
export function parseStoredPanelWidth(raw: string | null | undefined): number {
  return parseStoredWidth(raw ?? null, PANEL_WIDTH_MIN, PANEL_WIDTH_MAX, PANEL_WIDTH_DEFAULT);
}

export function clampPanelWidth(width: number): number {
  return clampWidth(width, PANEL_WIDTH_MIN, PANEL_WIDTH_MAX);
}

/** The width after an arrow key on the focused resize handle, or null for other keys. */
export function panelWidthAfterKey(width: number, key: string, shiftKey: boolean): number | null {
  const step = shiftKey ? PANEL_WIDTH_BIG_STEP : PANEL_WIDTH_STEP;
  if (key === 'ArrowRight') return clampPanelWidth(width + step);
  if (key === 'ArrowLeft') return clampPanelWidth(width - step);
  return null;
}
