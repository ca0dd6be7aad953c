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
export { shareStateEventsWithTimeline } from './library/sharedStateEvents';
export { TOMBSTONES_STORAGE_KEY, TOMBSTONES_SAVED_LIMIT } from './repairs/tombstones';
export { acceptInvite, declineInvite, inviterOf } from './rooms/invites';
export {
  IDLE_MEDIA_BYTES,
  IDLE_MEDIA_LIMIT,
  MEDIA_INACTIVITY_TIMEOUT_MS,
  MediaDownloadError,
  OPAQUE_MEDIA_TYPE,
  SAFE_MEDIA_TYPES,
  authenticatedMediaStats,
  authenticatedMediaUrl,
  clearAuthenticatedMediaCache,
  downloadMedia,
  mediaFromMxc,
  mxcUrlToHttp,
  parseMxc,
  safeMediaType,
  supportsAuthenticatedMedia,
  useAuthenticatedMedia,
  useAuthenticatedMediaState,
  useMediaAuthentication,
  useObjectURL,
  type AuthenticatedMediaState,
  type DownloadOptions,
  type DownloadedMedia,
  type Media,
  type MediaRequest,
  type MxcParts,
} from './media';
