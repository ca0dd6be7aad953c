import type { ReactNode } from 'react';
import { X } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { IconButton, Overlay } from '../../shared/ui';
import { flowPosition } from './flows';
import type { AuthData, AuthFlow, StageData } from './types';
import './uia.css';

export interface UIAFlowOverlayProps {
  authData: AuthData;
  flow: AuthFlow;
  onCancel: () => void;
  /** Draws the current stage. */
  children: (stage: StageData) => ReactNode;
}

/** The current stage of `flow` over the whole screen, with "Step n/m" and a cancel button; nothing once done. */
export function UIAFlowOverlay({ authData, flow, onCancel, children }: UIAFlowOverlayProps) {
  const { t } = useTranslation();
  const position = flowPosition(authData, flow);
  if (!position) return null;
  return (
    <Overlay placement="cover" className="uia-overlay">
      <div className="uia-overlay__bar">
        <span className="uia-overlay__chip" data-testid="uia-step">
          {t('auth.uia_step', { current: position.current, total: position.total })}
        </span>
        <IconButton className="uia-overlay__cancel" icon={X} label={t('auth.uia_cancel')} variant="secondary" onClick={onCancel} />
      </div>
      <div className="uia-overlay__body">{children(position.stage)}</div>
    </Overlay>
  );
}
