// A compact app panel inside the chat area, above the timeline: the app's
// inline component for this chat, with its title and a close button.
import { X } from 'lucide-react';
import type { Room } from 'matrix-js-sdk';
import { useTranslation } from '../../shared/i18n';
import { ErrorBoundary, IconButton } from '../../shared/ui';
import { useProviderStore } from '../../system/veyrasys-core/providers';
import { VeyraSysApp } from '../app-runtime';

export interface CompactAppPanelProps {
  room: Room;
  appId: string;
  panelId: string;
  onClose(): void;
}

export function CompactAppPanel({ room, appId, panelId, onClose }: CompactAppPanelProps) {
  const { t } = useTranslation();
  const title = useProviderStore((s) => s.chatHeaderInlinePanels.get(appId)?.find((p) => p.id === panelId)?.title) ?? t('veyrasys.panel');
  return (
    <section className="vy-compact-panel" aria-label={title} data-testid="compact-app-panel">
      <header className="vy-compact-panel__header">
        <h2 className="vy-compact-panel__title">{title}</h2>
        <IconButton icon={X} size="sm" label={t('veyrasys.close_panel')} onClick={onClose} />
      </header>
      <div className="vy-compact-panel__body">
        <ErrorBoundary area={`compact-panel:${appId}`} resetKey={`${appId}/${panelId}/${room.roomId}`} fallback={<p className="vy-compact-panel__note">{t('veyrasys.panel_failed')}</p>}>
          <VeyraSysApp appId={appId} inlineMode={{ panelId, roomId: room.roomId, onClose }} />
        </ErrorBoundary>
      </div>
    </section>
  );
}
