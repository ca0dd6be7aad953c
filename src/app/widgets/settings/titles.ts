import type { SettingsPageId } from '../../features/settings-screens';

export const SETTINGS_PAGE_TITLES: Record<SettingsPageId, string> = {
  general: 'settings_screens.general',
  appearance: 'settings_screens.appearance',
  notifications: 'settings_screens.notifications',
  privacy: 'settings_screens.privacy',
  'data-storage': 'settings_screens.data_storage',
  devices: 'settings_screens.devices',
  security: 'settings_screens.security',
  updates: 'app_update.title',
  about: 'settings_screens.about',
  'edit-profile': 'profile.edit_profile',
};
