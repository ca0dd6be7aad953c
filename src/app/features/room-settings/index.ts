export * from './powerLevels';
export * from './rules';
export { RoomSettingsPanel, CopyValue, COPIED_TICK_MS, type RoomSettingsPanelProps } from './RoomSettingsPanel';
