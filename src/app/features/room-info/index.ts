export * from './rules';
export { RoomInfoPanel, type RoomInfoPanelProps } from './RoomInfoPanel';
