export * from './rules';
export { MemberProfilePanel, type MemberProfilePanelProps } from './MemberProfilePanel';
