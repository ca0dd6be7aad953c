import type { MatrixClient } from 'matrix-js-sdk';
import {
  BookOpen,
  Briefcase,
  Folder as FolderIcon,
  FolderOpen,
  Gamepad2,
  Globe,
  Heart,
  House,
  Inbox,
  Lightbulb,
  Lock,
  MessageCircle,
  Music,
  Star,
  Users,
} from 'lucide-react';
import { avatarUrlFromMxc } from '../../entities/room';
import { Icon, cx, type IconComponent } from '../../shared/ui';
import { useAuthenticatedMedia } from '../../system/matrix';
import { displayFolderColor, type Folder } from './rules';

export const FOLDER_ICON_COMPONENTS: Record<string, IconComponent> = {
  folder: FolderIcon,
  'folder-open': FolderOpen,
  briefcase: Briefcase,
  inbox: Inbox,
  book: BookOpen,
  message: MessageCircle,
  users: Users,
  home: House,
  lightbulb: Lightbulb,
  star: Star,
  heart: Heart,
  lock: Lock,
  globe: Globe,
  gamepad: Gamepad2,
  music: Music,
};

/** An icon id from the record; an unknown one is the plain folder. */
export function folderIconComponent(icon: string | undefined): IconComponent {
  return (icon && Object.prototype.hasOwnProperty.call(FOLDER_ICON_COMPONENTS, icon) ? FOLDER_ICON_COMPONENTS[icon] : undefined) ?? FolderIcon;
}

export interface FolderAvatarProps {
  client: MatrixClient;
  folder: Pick<Folder, 'icon' | 'color' | 'avatarUrl'>;
  size?: number;
  className?: string;
}

/** The uploaded picture, else the icon on a circle tinted with the folder's colour, else in the accent colour. */
export function FolderAvatar({ client, folder, size = 40, className }: FolderAvatarProps) {
  const src = useAuthenticatedMedia(client, avatarUrlFromMxc(client, folder.avatarUrl, size));
  const color = displayFolderColor(folder.color);
  if (src) return <img src={src} alt="" width={size} height={size} className={cx('vy-folder-avatar', 'vy-folder-avatar--image', className)} />;
  return (
    <span
      className={cx('vy-folder-avatar', !color && 'vy-folder-avatar--accent', className)}
      style={{ width: size, height: size, ...(color ? { color, backgroundColor: `${color}26` } : {}) }}
      aria-hidden="true"
    >
      <Icon icon={folderIconComponent(folder.icon)} size={Math.round(size * 0.5)} />
    </span>
  );
}
