import { useEffect, useId, useRef, type KeyboardEvent, type ReactNode } from 'react';
import { X } from 'lucide-react';
import { useTranslation } from '../i18n';
import { cx } from './cx';
import { IconButton } from './Button';
import { useFocusTrap } from './focus';
import { Overlay } from './Overlay';
import './Dialog.css';

export interface DialogProps {
  open: boolean;
  /** Escape, the backdrop and the close button call this; omit it for a dialog that must be answered. */
  onClose?: () => void;
  title: ReactNode;
  /** A short line under the title, announced with it. */
  description?: ReactNode;
  children?: ReactNode;
  /** Buttons at the bottom, right-aligned (primary action last). */
  actions?: ReactNode;
  /** Media at the top (an icon or the product mark). */
  media?: ReactNode;
  size?: 'sm' | 'md' | 'lg';
  /** "alertdialog" for confirmations and errors that need an answer. */
  role?: 'dialog' | 'alertdialog';
  closeOnBackdrop?: boolean;
  /** Show the × button (when `onClose` is given). */
  showClose?: boolean;
  className?: string;
}

/** A modal dialog: focus stays inside, Escape and the backdrop close it, focus returns afterwards. */
export function Dialog(props: DialogProps) {
  if (!props.open) return null;
  return <OpenDialog {...props} />;
}

function OpenDialog({
  onClose,
  title,
  description,
  children,
  actions,
  media,
  size = 'sm',
  role = 'dialog',
  closeOnBackdrop = true,
  showClose = true,
  className,
}: DialogProps) {
  const { t } = useTranslation();
  const ref = useRef<HTMLDivElement>(null);
  const titleId = useId();
  const descriptionId = useId();
  useFocusTrap(ref, true);

  useEffect(() => {
    // Keep the page behind from scrolling while the dialog is up.
    const previous = document.body.style.overflow;
    document.body.style.overflow = 'hidden';
    return () => {
      document.body.style.overflow = previous;
    };
  }, []);

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Escape' && onClose) {
      event.stopPropagation();
      onClose();
    }
  };

  return (
    <Overlay onBackdropClick={closeOnBackdrop ? onClose : undefined}>
      <div
        ref={ref}
        role={role}
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={description ? descriptionId : undefined}
        tabIndex={-1}
        className={cx('vy-dialog', `vy-dialog--${size}`, className)}
        onKeyDown={onKeyDown}
      >
        {onClose && showClose && (
          <IconButton className="vy-dialog__close" icon={X} label={t('common.close')} size="sm" onClick={onClose} />
        )}
        {media && <div className="vy-dialog__media">{media}</div>}
        <h2 id={titleId} className="vy-dialog__title">
          {title}
        </h2>
        {description && (
          <p id={descriptionId} className="vy-dialog__description">
            {description}
          </p>
        )}
        {children && <div className="vy-dialog__body">{children}</div>}
        {actions && <div className="vy-dialog__actions">{actions}</div>}
      </div>
    </Overlay>
  );
}
