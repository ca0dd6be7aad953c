// App buttons of the chat header at one of its four places. Each button is
// drawn on its own, so a panel whose registration is odd costs only itself.
import { useMemo } from 'react';
import type { Room } from 'matrix-js-sdk';
import { ErrorBoundary } from '../../shared/ui';
import { navigationStore } from '../../system/state/navigation';
import { useChatHeaderInlinePanels, type ChatHeaderInlineRegistration, type InlinePanelPosition } from '../../system/veyrasys-core/providers';
import { NamedIcon } from './NamedIcon';
import { panelClick, panelsAt } from './rules';

export interface OpenCompactPanel {
  appId: string;
  panelId: string;
}

export interface HeaderPanelButtonsProps {
  room: Room;
  position: InlinePanelPosition;
  /** The compact panel open in this chat, if any. */
  openCompact: OpenCompactPanel | null;
  onOpenCompact(appId: string, panelId: string): void;
}

function PanelButton({ panel, roomId, openCompact, onOpenCompact }: { panel: ChatHeaderInlineRegistration; roomId: string } & Pick<HeaderPanelButtonsProps, 'openCompact' | 'onOpenCompact'>) {
  const click = panelClick(panel, roomId);
  const pressed = click.kind === 'compact' ? openCompact?.appId === click.appId && openCompact.panelId === click.panelId : undefined;
  return (
    <button
      type="button"
      className="vy-button vy-icon-button vy-button--ghost vy-button--md vy-header-panel-button"
      aria-label={panel.title}
      title={panel.title}
      aria-pressed={pressed}
      data-panel-id={`${click.kind === 'compact' ? click.appId : click.props.appId}/${panel.id}`}
      onClick={() => {
        if (click.kind === 'compact') onOpenCompact(click.appId, click.panelId);
        else navigationStore.getState().openInlinePanel('veyrasys-provider', click.props);
      }}
    >
      <NamedIcon name={panel.icon} size={18} />
    </button>
  );
}

export function HeaderPanelButtons({ room, position, openCompact, onOpenCompact }: HeaderPanelButtonsProps) {
  const panels = useChatHeaderInlinePanels(room.roomId);
  const here = useMemo(() => panelsAt(panels, position), [panels, position]);
  return (
    <>
      {here.map((panel) => (
        <ErrorBoundary key={`${panel.appId}/${panel.id}`} area={`header-panel:${panel.appId ?? panel.id}`} fallback={null}>
          <PanelButton panel={panel} roomId={room.roomId} openCompact={openCompact} onOpenCompact={onOpenCompact} />
        </ErrorBoundary>
      ))}
    </>
  );
}
