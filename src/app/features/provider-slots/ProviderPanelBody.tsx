// The body of the inline panel "veyrasys-provider": the app's inline
// component for the chat, or why it cannot be shown.
import { useMemo } from 'react';
import type { MatrixClient, Room } from 'matrix-js-sdk';
import { useRoom } from '../../entities/room';
import { useTranslation } from '../../shared/i18n';
import { ErrorBoundary } from '../../shared/ui';
import { useProviderStore } from '../../system/veyrasys-core/providers';
import { VeyraSysApp } from '../app-runtime';
import { panelRoomName, type PanelRoomFacts } from './rules';

export interface ProviderPanelBodyProps {
  client: MatrixClient;
  appId: string;
  panelId: string;
  roomId: string | null;
  onClose(): void;
}

export function roomFacts(room: Room | null, ownUserId: string | null): PanelRoomFacts | null {
  if (!room) return null;
  return {
    roomName: room.name || null,
    ownUserId,
    joined: room.getJoinedMembers().map((m) => ({ userId: m.userId, displayName: m.rawDisplayName && m.rawDisplayName !== m.userId ? m.rawDisplayName : null })),
  };
}

function isAvailableIn(check: ((roomId: string) => boolean) | undefined, roomId: string | null): boolean {
  if (!check || roomId === null) return true;
  try {
    return check(roomId) === true;
  } catch {
    return false;
  }
}

export function ProviderPanelBody({ client, appId, panelId, roomId, onClose }: ProviderPanelBodyProps) {
  const { t } = useTranslation();
  const panel = useProviderStore((s) => s.chatHeaderInlinePanels.get(appId)?.find((p) => p.id === panelId) ?? null);
  const room = useRoom(client, roomId);
  const roomName = useMemo(() => panelRoomName(roomFacts(room, client.getUserId())), [room, client]);

  if (!panel) return <p className="vy-inline-panel__message">{t('veyrasys.panel_not_found', { appId, panelId })}</p>;
  if (!isAvailableIn(panel.isAvailable, roomId)) return <p className="vy-inline-panel__message">{t('veyrasys.panel_unavailable')}</p>;
  return (
    <div className="vy-provider-panel" data-testid="provider-panel">
      <ErrorBoundary area={`provider-panel:${appId}`} resetKey={`${appId}/${panelId}/${roomId}`} fallback={<p className="vy-inline-panel__message">{t('veyrasys.panel_failed')}</p>}>
        <VeyraSysApp appId={appId} inlineMode={{ panelId, roomId: roomId ?? '', roomName, onClose }} />
      </ErrorBoundary>
    </div>
  );
}
