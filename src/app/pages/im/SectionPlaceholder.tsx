import type { ReactNode } from 'react';
import { Construction } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { ErrorBoundary, Icon, LinkButton } from '../../shared/ui';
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

/** What a place of the messenger shows when its feature failed to draw: a short notice and a retry. */
export function PartFailed({ retry }: { retry: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="vy-im-notice" role="alert">
      <span>{t('common.part_failed')}</span>
      <LinkButton onClick={retry}>{t('common.retry')}</LinkButton>
    </div>
  );
}

/** Keeps a feature's failure inside its own place of the messenger. */
export function PlaceBoundary({ area, children }: { area: string; children: ReactNode }) {
  return (
    <ErrorBoundary area={area} fallback={(_error, retry) => <PartFailed retry={retry} />}>
      {children}
    </ErrorBoundary>
  );
}
