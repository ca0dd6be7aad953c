import {
  Blocks,
  FolderPen,
  FolderPlus,
  Globe,
  Info,
  KeyRound,
  MessageCirclePlus,
  PanelRight,
  Settings,
  ShieldCheck,
  Timer,
  UserPlus,
  UserRound,
  Users,
} from 'lucide-react';
import type { IconComponent } from '../../shared/ui';
import type { InlinePanelProps } from '../../system/state/navigation';

export function panelIcon(type: string, props: InlinePanelProps): IconComponent {
  switch (type) {
    case 'create-room':
      return props.roomType === 'dm' ? MessageCirclePlus : props.roomType === 'public' ? Globe : Users;
    case 'invite-user':
      return UserPlus;
    case 'user-profile':
      return UserRound;
    case 'room-info':
      return Info;
    case 'room-settings':
      return Settings;
    case 'auto-delete':
      return Timer;
    case 'create-folder':
      return FolderPlus;
    case 'edit-folder':
      return FolderPen;
    case 'secret-storage-prompt':
      return KeyRound;
    case 'device-verification-setup':
      return ShieldCheck;
    case 'veyrasys-provider':
      return Blocks;
    default:
      return PanelRight;
  }
}
