import type { MatrixClient } from 'matrix-js-sdk';
import { ArrowLeft, X } from 'lucide-react';
import { t as translate, useTranslation } from '../../shared/i18n';
import { Icon, IconButton } from '../../shared/ui';
import { isEffectiveDMRoom } from '../../system/matrix';
import {
  inlinePanelTitle,
  isInlinePanelType,
  PANEL_NOT_IMPLEMENTED,
  ROOM_BOUND_PANELS,
  ROOM_NOT_FOUND,
  UNKNOWN_PANEL_TITLE,
  type InlinePanelProps,
  type InlinePanelType,
  type TitleText,
} from '../../system/state/navigation';
import { renderPanelBody } from './panelBodies';
import { panelIcon } from './panelIcons';
import './InlinePanelHost.css';

/** A catalogue text, or its English default when the catalogue lacks it. */
export function resolveTitleText(text: TitleText, values?: Record<string, string>): string {
  if (!text.key) return text.fallback;
  const translated = translate(text.key, values);
  return translated === text.key ? text.fallback.replace(/\{\{(\w+)\}\}/g, (_, k: string) => values?.[k] ?? '') : translated;
}

export interface InlinePanelHostProps {
  client: MatrixClient;
  type: string;
  props: InlinePanelProps;
  /** Panels under the open one; the header's button goes back to the previous one. */
  stackDepth: number;
  onClose: () => void;
  onBack: () => void;
  /** A provider panel's own title, when the app registered one. */
  providerTitle?: string;
}

/** The frame of an inline panel: icon, title and a close (or back) button, then its body. */
export function InlinePanelHost({ client, type, props, stackDepth, onClose, onBack, providerTitle }: InlinePanelHostProps) {
  const { t } = useTranslation();
  const known = isInlinePanelType(type);
  const roomId = typeof props.roomId === 'string' ? props.roomId : undefined;
  const room = roomId ? client.getRoom(roomId) : null;
  const title = resolveTitleText(known ? inlinePanelTitle(type, props, { isDirectChat: room ? isEffectiveDMRoom(room) : false, providerTitle }) : UNKNOWN_PANEL_TITLE);

  let body = null;
  if (known && ROOM_BOUND_PANELS.has(type as InlinePanelType) && !room) {
    body = <p className="vy-inline-panel__message">{resolveTitleText(ROOM_NOT_FOUND)}</p>;
  } else {
    body = renderPanelBody(type, props, { client, close: onClose }) ?? (
      <p className="vy-inline-panel__message">{resolveTitleText(PANEL_NOT_IMPLEMENTED, { panel: type })}</p>
    );
  }

  const canGoBack = stackDepth > 0;
  return (
    <section className="vy-inline-panel" aria-label={title}>
      <header className="vy-inline-panel__header">
        <span className="vy-inline-panel__icon">
          <Icon icon={panelIcon(type, props)} size={18} />
        </span>
        <h2 className="vy-inline-panel__title">{title}</h2>
        <IconButton
          icon={canGoBack ? ArrowLeft : X}
          label={canGoBack ? t('common.back') : t('common.close')}
          onClick={canGoBack ? onBack : onClose}
        />
      </header>
      <div className="vy-inline-panel__body">{body}</div>
    </section>
  );
}
