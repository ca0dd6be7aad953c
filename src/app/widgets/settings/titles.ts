import type { SettingsPageId } from '../../features/settings-screens';

export const SETTINGS_PAGE_TITLES: Record<SettingsPageId, string> = {
  general: 'settings.general',
  appearance: 'settings.appearance',
  notifications: 'settings.notifications',
  privacy: 'settings.privacy',
  'data-storage': 'settings.data_storage',
  devices: 'settings.devices',
  security: 'settings.security',
  updates: 'app_update.title',
  about: 'settings.about',
  'edit-profile': 'profile.edit_profile',
};
