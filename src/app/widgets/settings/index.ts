// The settings and profile screens of the messenger: the settings menu, the
// settings content with its pages, and the profile content.
export { SettingsMenu, type SettingsMenuProps } from './SettingsMenu';
export { SettingsContent, type SettingsContentProps } from './SettingsContent';
export { ProfileContent, type ProfileContentProps, type ProfilePageId } from './ProfileContent';
export { SettingsPageFrame } from './SettingsPageFrame';
