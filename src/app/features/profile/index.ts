// The user's own profile: editing name and avatar, the QR code and sharing.
export { EditProfilePage } from './EditProfilePage';
export { QrCodePage } from './QrCodePage';
export { SharePage, shareProfile } from './SharePage';
export { AVATAR_MAX_BYTES, avatarFileProblem, matrixUri, profileLink, qrFileName } from './rules';
