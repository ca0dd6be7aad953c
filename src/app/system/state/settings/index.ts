export * from './settings';
export { useSettingsStore, useSetting, type SettingUpdate } from './store';
export * from './theme';
export { useAuthenticatedTheme, useUnauthenticatedTheme, useSystemPrefersLight } from './useTheme';
