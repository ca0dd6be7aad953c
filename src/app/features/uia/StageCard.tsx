import { useId, useRef, type FormEvent, type KeyboardEvent, type ReactNode } from 'react';
import { X } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { IconButton, useFocusTrap } from '../../shared/ui';
import '../../shared/ui/Dialog.css';
import './uia.css';

export interface StageCardProps {
  title: ReactNode;
  children?: ReactNode;
  actions?: ReactNode;
  /** The close button and Escape. */
  onClose?: () => void;
  /** Makes the card a form: Enter in a field submits. */
  onSubmit?: () => void;
}

/** A stage's dialog, drawn inside the stage overlay (which already dims the page). */
export function StageCard({ title, children, actions, onClose, onSubmit }: StageCardProps) {
  const { t } = useTranslation();
  const ref = useRef<HTMLFormElement>(null);
  const titleId = useId();
  useFocusTrap(ref, true);
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Escape' && onClose) {
      event.stopPropagation();
      onClose();
    }
  };
  const submit = (event: FormEvent) => {
    event.preventDefault();
    // Portalled, but React still bubbles the event to forms that render this card.
    event.stopPropagation();
    onSubmit?.();
  };
  return (
    <form
      ref={ref}
      role="dialog"
      aria-modal="true"
      aria-labelledby={titleId}
      tabIndex={-1}
      className="vy-dialog vy-dialog--sm"
      onKeyDown={onKeyDown}
      onSubmit={submit}
      noValidate
    >
      {onClose && <IconButton className="vy-dialog__close" icon={X} label={t('common.close')} size="sm" onClick={onClose} />}
      <h2 id={titleId} className="vy-dialog__title">
        {title}
      </h2>
      {children && <div className="vy-dialog__body">{children}</div>}
      {actions && <div className="vy-dialog__actions">{actions}</div>}
    </form>
  );
}
