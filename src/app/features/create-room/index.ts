export * from './rules';
export { CreateGroupPanel, type CreateGroupPanelProps } from './CreateGroupPanel';
