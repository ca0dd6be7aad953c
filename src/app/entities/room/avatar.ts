// Avatar addresses: square, authenticated thumbnails of MXC URIs.
import { type MatrixClient, type Room } from 'matrix-js-sdk';
import { authenticatedMediaUrl } from '../../system/matrix';
import { directChatPartner } from './names';

export interface AvatarInfo {
  /** Thumbnail address, or undefined when there is no avatar. */
  url?: string;
  /** The user or room the avatar stands for. */
  id: string;
  name: string;
}

/**
 * A square crop thumbnail of `mxc` at `size` css pixels, through the
 * homeserver's authenticated media: draw it through `useAuthenticatedMedia`.
 */
export function avatarUrlFromMxc(client: MatrixClient, mxc: string | null | undefined, size: number): string | undefined {
  return authenticatedMediaUrl(client, mxc, { width: size, height: size, method: 'crop' });
}

/**
 * What a row's avatar shows: the partner of a direct chat (their picture, id
 * and name), otherwise the room's own picture and name ("Chat" when unnamed).
 */
export function getAvatarInfoForRoom(client: MatrixClient, room: Room | null | undefined, size: number, isDirect: boolean, fallbackName = 'Chat'): AvatarInfo {
  if (!room) return { id: 'unknown', name: '?' };
  if (isDirect) {
    const partner = directChatPartner(room);
    if (partner) {
      return { url: avatarUrlFromMxc(client, partner.getMxcAvatarUrl(), size), id: partner.userId, name: partner.name || partner.userId };
    }
  }
  return { url: avatarUrlFromMxc(client, room.getMxcAvatarUrl(), size), id: room.roomId, name: room.name || fallbackName };
}
