// Group conferences over the LiveKit SFU (MatrixRTC).
export {
  initGroupCallController,
  isGroupCallControllerRunning,
  startOrJoinConference,
  leaveConference,
  toggleConferenceMute,
  toggleConferenceVideo,
  toggleConferenceScreenshare,
  configureConferenceEnvironment,
  activeSfuRoom,
} from './controller';
export { ConferenceBanner } from './ConferenceBanner';
export { ConferencePanel, registerConferenceInviteForm, type ConferenceInviteForm } from './ConferencePanel';
export { conferenceStore, useActiveConference, type ActiveConference } from './store';
export { ConferenceFullError, NO_TRANSPORT } from './rules';
export { useElementFullscreen } from './useFullscreen';
