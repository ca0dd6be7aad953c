// Rules of the profile pages: the avatar's limits, the profile link and the
// Matrix URI a user shares, and the QR code's file.

/** 5 MiB. */
export const AVATAR_MAX_BYTES = 5 * 1024 * 1024;

export type AvatarProblem = 'not-image' | 'too-large';

/** Why a picked file cannot become the avatar, or null when it can. */
export function avatarFileProblem(file: { type: string; size: number }): AvatarProblem | null {
  if (!file.type.startsWith('image/')) return 'not-image';
  if (file.size > AVATAR_MAX_BYTES) return 'too-large';
  return null;
}

/** The link service's address for a user: base + "/" + the URL-encoded user id. */
export function profileLink(linkBase: string, userId: string): string {
  return `${linkBase.replace(/\/+$/, '')}/${encodeURIComponent(userId)}`;
}

/** "matrix:u/" + the user id without its "@". */
export function matrixUri(userId: string): string {
  return `matrix:u/${userId.replace(/^@/, '')}`;
}

/**
 * "<name>-qr.png". Characters that file systems or the download dialog treat
 * specially become "_", so a display name can never pick a folder.
 */
export function qrFileName(displayName: string): string {
  // eslint-disable-next-line no-control-regex
  const safe = displayName.replace(/[/\\:*?"<>|\u0000-\u001f\u007f]/g, '_').replace(/^\.+/, '_').trim();
  return `${safe || 'profile'}-qr.png`;
}

export const QR_SIZE = 200;
/** The saved image is drawn at three times the size shown. */
export const QR_SAVE_SCALE = 3;

/** "Save" is usable only for a changed name, and not while saving. */
export function canSaveDisplayName(current: string, draft: string, saving: boolean): boolean {
  return !saving && draft !== current;
}

export const COPIED_TICK_MS = 2000;
