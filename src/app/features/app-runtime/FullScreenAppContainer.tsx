import { ArrowLeft, Settings } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { IconButton } from '../../shared/ui';
import { VeyraSysApp } from './VeyraSysApp';

export interface FullScreenAppContainerProps {
  appId: string;
  title?: string;
  onClose(): void;
  onOpenSettings?(): void;
  showHeader?: boolean;
}

/** An app filling the messenger's main area in its full-screen form. */
export function FullScreenAppContainer({ appId, title, onClose, onOpenSettings, showHeader = false }: FullScreenAppContainerProps) {
  const { t } = useTranslation();
  return (
    <section className="vy-app-fullscreen" aria-label={title ?? appId}>
      {showHeader && (
        <header className="vy-app-window__header">
          <IconButton icon={ArrowLeft} label={t('veyrasys.runtime_back')} onClick={onClose} />
          <h2 className="vy-app-window__name">{title ?? appId}</h2>
          {onOpenSettings && <IconButton icon={Settings} label={t('veyrasys.runtime_settings')} onClick={onOpenSettings} />}
        </header>
      )}
      <div className="vy-app-window__body">
        <VeyraSysApp appId={appId} displayMode="full-screen" hideVerifiedBadge onRemoved={onClose} />
      </div>
    </section>
  );
}
