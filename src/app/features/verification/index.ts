// Device verification by comparing emoji between two devices of the user.
export { VeyraReceiveSelfDeviceVerification, VeyraReceiveVerificationDialog, DeviceVerificationModal, SasGrid } from './VerificationDialogs';
export { useVerificationRequestReceived, useVerificationRequestPhase, useSasData, useDeviceVerification, readOwnDeviceTrust, isFinished } from './useVerification';
export { sasIconFor, sasLookupName, sasDisplayName, isDeviceTrusted, type DeviceTrust, type SasIconId } from './rules';
export { SasIcon } from './SasIcon';
