// Matrix helpers of the client core: the direct-chat map, invites, media
// addresses and the homeserver repairs.
export { DMRoomMap, getDMUserIdForRoom } from './direct/dmRoomMap';
export {
  findDMForUser,
  groupNameFromDirectChat,
  guessAndSetDMRoom,
  inviteIntoRoom,
  isRoomListedInDirectChats,
  guessDMRoomTargetId,
  isEffectiveDMRoom,
  removeRoomFromDirectChats,
  setDMRoom,
  startDM,
  writeDirectContent,
  type StartDMResult,
} from './direct/directChats';
export {
  filterValidMDirect,
  looksLikeRoomId,
  rawDirectContentListsRoom,
  withDirectRoom,
  withoutDirectRoom,
  type DirectContent,
  type ValidatedDirectContent,
} from './direct/mDirect';
export { installLazyLoadSelfMembershipFix } from './repairs/selfMembershipFix';
export { installMemberProfileFix } from './repairs/memberProfileFix';
export { installRedactionRecovery, isEventTombstoned, type RedactionRecoveryOptions } from './repairs/redactionRecovery';
export { TOMBSTONES_STORAGE_KEY, TOMBSTONES_SAVED_LIMIT } from './repairs/tombstones';
export { acceptInvite, declineInvite, inviterOf } from './rooms/invites';
export { authenticatedMediaUrl, clearAuthenticatedMediaCache, useAuthenticatedMedia, type MediaRequest } from './media';
