// State that lives as long as the messenger screen: not persisted, not in history.
import { createStore } from 'zustand/vanilla';

export type SettingsPage =
  | 'general'
  | 'appearance'
  | 'notifications'
  | 'privacy'
  | 'data-storage'
  | 'devices'
  | 'security'
  | 'updates'
  | 'about'
  | 'edit-profile';

export type ProfilePage = 'edit' | 'qr-code' | 'share';

export interface PublicRoomPreview {
  roomId: string;
  name?: string;
}

export interface ScreenState {
  searchText: string;
  newChatMenuOpen: boolean;
  devicesPageOpen: boolean;
  fullScreenAppId: string | null;
  publicPreview: PublicRoomPreview | null;
  settingsPage: SettingsPage | null;
  profilePage: ProfilePage | null;
  archiveView: boolean;
  anonBrowserOpen: boolean;
}

export interface ScreenActions {
  setSearchText(text: string): void;
  setNewChatMenuOpen(open: boolean): void;
  setPublicPreview(preview: PublicRoomPreview | null): void;
  setArchiveView(on: boolean): void;
  setFullScreenAppId(appId: string | null): void;
  setAnonBrowserOpen(open: boolean): void;
  /** Any page but "devices" also closes the devices page; "devices" opens it. */
  chooseSettingsPage(page: SettingsPage | null): void;
  /** Closing the devices page while "devices" is the chosen page also clears the page. */
  closeDevicesPage(): void;
  setProfilePage(page: ProfilePage | null): void;
  /** What changing section resets: settings and profile pages (and the devices page), the full-screen app, the anonymous browser. */
  resetForSection(): void;
}

export const SCREEN_DEFAULTS: ScreenState = {
  searchText: '',
  newChatMenuOpen: false,
  devicesPageOpen: false,
  fullScreenAppId: null,
  publicPreview: null,
  settingsPage: null,
  profilePage: null,
  archiveView: false,
  anonBrowserOpen: false,
};

export function createScreenState() {
  return createStore<ScreenState & ScreenActions>()((set, get) => ({
    ...SCREEN_DEFAULTS,
    setSearchText: (searchText) => set({ searchText }),
    setNewChatMenuOpen: (newChatMenuOpen) => set({ newChatMenuOpen }),
    setPublicPreview: (publicPreview) => set({ publicPreview }),
    setArchiveView: (archiveView) => set({ archiveView }),
    setFullScreenAppId: (fullScreenAppId) => set({ fullScreenAppId }),
    setAnonBrowserOpen: (anonBrowserOpen) => set({ anonBrowserOpen }),
    chooseSettingsPage: (page) => set({ settingsPage: page, devicesPageOpen: page === 'devices' }),
    closeDevicesPage: () => set({ devicesPageOpen: false, settingsPage: get().settingsPage === 'devices' ? null : get().settingsPage }),
    setProfilePage: (profilePage) => set({ profilePage }),
    resetForSection: () =>
      set({ settingsPage: null, profilePage: null, devicesPageOpen: false, fullScreenAppId: null, anonBrowserOpen: false }),
  }));
}

export type ScreenStore = ReturnType<typeof createScreenState>;
