export * from './listSearch';
export { InviteUserPanel, inviteCandidates, INVITE_SUGGESTIONS_SHOWN, type InviteUserPanelProps } from './InviteUserPanel';
