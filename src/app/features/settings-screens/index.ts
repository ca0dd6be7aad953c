// The settings pages: switches bound to the settings store, blocked users,
// storage, about; and the page zoom the settings apply.
export { GeneralPage, AppearancePage, NotificationsPage } from './SimplePages';
export { PrivacyPage, applySharePresence } from './PrivacyPage';
export { DataStoragePage, pageStorageEnv, type StorageEnv } from './DataStoragePage';
export { AboutPage } from './AboutPage';
export { PageZoom, usePageZoom, rootFontSize } from './pageZoom';
export { settingsMenuPages, menuUserName, formatBytes, type SettingsPageId } from './rules';
