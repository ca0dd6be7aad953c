// Places of the messenger screen that features fill in: the sidebars of the
// folders, apps and settings sections, the main-area screens (settings pages,
// profile pages, apps, devices, a public-room preview, a full-screen app, the
// anonymous browser) and overlays that live as long as the screen (calls,
// notifications, banners, dialogs). Each feature registers its parts from its
// own file under ./plugins; a place nobody filled shows the "not implemented"
// notice.
import type { ComponentType } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import type { MainAreaContent } from '../../system/state/navigation';
import type { ScreenStore } from './screenState';

export interface MessengerPlaceProps {
  client: MatrixClient;
  /** The screen's own state: search, settings and profile pages, open app, previews. */
  screen: ScreenStore;
}

export type SidebarSection = 'folders' | 'apps' | 'settings';
export type MainScreen = Exclude<MainAreaContent, 'inline-panel' | 'room' | 'empty'>;

const sidebars = new Map<SidebarSection, ComponentType<MessengerPlaceProps>>();
const mainScreens = new Map<MainScreen, ComponentType<MessengerPlaceProps>>();
const overlays = new Map<string, ComponentType<MessengerPlaceProps>>();
let railItems: ComponentType<MessengerPlaceProps> | undefined;

/** The sidebar of a section (last registration wins). */
export function registerSectionSidebar(section: SidebarSection, component: ComponentType<MessengerPlaceProps>): void {
  sidebars.set(section, component);
}

/** A main-area screen; it reads the page it shows from the screen state. */
export function registerMainScreen(screen: MainScreen, component: ComponentType<MessengerPlaceProps>): void {
  mainScreens.set(screen, component);
}

/** Something drawn over or beside the messenger for as long as it is open, under a stable id. */
export function registerMessengerOverlay(id: string, component: ComponentType<MessengerPlaceProps>): void {
  overlays.set(id, component);
}

/** Items of the control rail after the Apps entry (the provider apps' items; last registration wins). */
export function registerRailItems(component: ComponentType<MessengerPlaceProps>): void {
  railItems = component;
}

export function railItemsComponent(): ComponentType<MessengerPlaceProps> | undefined {
  return railItems;
}

export function sectionSidebar(section: string): ComponentType<MessengerPlaceProps> | undefined {
  return sidebars.get(section as SidebarSection);
}

export function mainScreen(screen: MainAreaContent): ComponentType<MessengerPlaceProps> | undefined {
  return mainScreens.get(screen as MainScreen);
}

export function messengerOverlays(): ReadonlyArray<[string, ComponentType<MessengerPlaceProps>]> {
  return [...overlays];
}
