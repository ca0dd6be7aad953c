import { Construction } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Icon } from '../../shared/ui';
import { SidebarHeader } from '../../widgets/chat-sidebar';

/** A notice for a screen whose content has not been built yet. */
export function NotImplemented({ name }: { name: string }) {
  const { t } = useTranslation();
  return (
    <div className="vy-im-notice" role="status">
      <span className="vy-im-notice__icon">
        <Icon icon={Construction} size={24} />
      </span>
      <span>{t('panels.not_implemented', { panel: name })}</span>
    </div>
  );
}

/** The sidebar of a section whose screens come later: its title and the notice. */
export function SectionPlaceholder({ title, name }: { title: string; name: string }) {
  return (
    <div className="vy-sidebar">
      <SidebarHeader title={title} />
      <NotImplemented name={name} />
    </div>
  );
}
