export {
  directChatPartner,
  directChatPartnerId,
  directChatPartnerName,
  isPendingDirectInvite,
  memberDisplayName,
} from './names';
export { avatarUrlFromMxc, getAvatarInfoForRoom, type AvatarInfo } from './avatar';
export { ownDisplayName, useOwnProfile, usePresence, useRoom, useRoomSignal, type OwnProfile, type PresenceState } from './hooks';
