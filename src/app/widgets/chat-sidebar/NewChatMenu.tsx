import { Globe, MessageCircle, Users } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { MenuDivider, MenuItem } from '../../shared/ui';
import { FabMenuButton } from './FabMenuButton';

export type CreateKind = 'dm' | 'group' | 'public';

export interface NewChatMenuProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onCreate: (kind: CreateKind) => void;
}

/** The chat list's "New Chat" button and its menu: New Message, New Group, New Public Group. */
export function NewChatMenu({ open, onOpenChange, onCreate }: NewChatMenuProps) {
  const { t } = useTranslation();
  return (
    <FabMenuButton open={open} onOpenChange={onOpenChange} label={t('chats.new_chat')} closeLabel={t('common.close')} menuLabel={t('chats.new_chat')}>
      <MenuItem icon={MessageCircle} description={t('chats.new_message_description')} onSelect={() => onCreate('dm')}>
        {t('panels.new_message')}
      </MenuItem>
      <MenuDivider />
      <MenuItem icon={Users} description={t('groups.new_group_description')} onSelect={() => onCreate('group')}>
        {t('panels.new_group')}
      </MenuItem>
      <MenuItem icon={Globe} description={t('groups.new_public_group_description')} onSelect={() => onCreate('public')}>
        {t('panels.new_public_group')}
      </MenuItem>
    </FabMenuButton>
  );
}

/** The groups panel's "New Group" button and its menu: New Group, New Public Group. */
export function NewGroupMenu({ open, onOpenChange, onCreate }: NewChatMenuProps) {
  const { t } = useTranslation();
  return (
    <FabMenuButton open={open} onOpenChange={onOpenChange} label={t('panels.new_group')} closeLabel={t('common.close')} menuLabel={t('panels.new_group')}>
      <MenuItem icon={Users} description={t('groups.new_group_description')} onSelect={() => onCreate('group')}>
        {t('panels.new_group')}
      </MenuItem>
      <MenuDivider />
      <MenuItem icon={Globe} description={t('groups.new_public_group_description')} onSelect={() => onCreate('public')}>
        {t('panels.new_public_group')}
      </MenuItem>
    </FabMenuButton>
  );
}
