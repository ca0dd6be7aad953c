export * from './rules';
export { NewMessagePanel, type NewMessagePanelProps } from './NewMessagePanel';
