// A member's picture from authenticated media, or the initial of the name.
import type { MatrixClient, RoomMember } from 'matrix-js-sdk';
import { avatarUrlFromMxc } from '../../entities/room';
import { Avatar } from '../../shared/ui';
import { useAuthenticatedMedia } from '../../system/matrix';

export interface MemberAvatarProps {
  client: MatrixClient;
  member: RoomMember | null | undefined;
  name: string;
  size: number;
  decorative?: boolean;
  className?: string;
}

export function MemberAvatar({ client, member, name, size, decorative, className }: MemberAvatarProps) {
  const mxc = member?.getMxcAvatarUrl();
  const src = useAuthenticatedMedia(client, avatarUrlFromMxc(client, mxc, size));
  return <Avatar name={name} src={src} size={size} decorative={decorative} className={className} />;
}
