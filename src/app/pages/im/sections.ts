import { FolderClosed, LayoutGrid, MessageCircle, Settings, Users } from 'lucide-react';
import type { IconComponent } from '../../shared/ui';
import type { ControlSection } from '../../system/state/navigation';

export interface SectionItem {
  section: ControlSection;
  labelKey: string;
  icon: IconComponent;
  badge?: 'chats' | 'groups';
}

export const SECTION_ITEMS: Record<Exclude<ControlSection, 'profile'>, SectionItem> = {
  chats: { section: 'chats', labelKey: 'nav.chats', icon: MessageCircle, badge: 'chats' },
  groups: { section: 'groups', labelKey: 'nav.groups', icon: Users, badge: 'groups' },
  folders: { section: 'folders', labelKey: 'nav.folders', icon: FolderClosed },
  apps: { section: 'apps', labelKey: 'nav.apps', icon: LayoutGrid },
  settings: { section: 'settings', labelKey: 'nav.settings', icon: Settings },
};
