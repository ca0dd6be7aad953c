import { useEffect, useId, useRef, useState, type ReactNode } from 'react';
import { PRODUCT_NAME } from '../config/build';
import { cx } from './cx';
import { useFocusTrap } from './focus';
import { Logo } from './Logo';
import { Spinner } from './Spinner';
import './Splash.css';

export interface SplashScreenProps {
  /** The status line under the spinner. */
  message?: ReactNode;
  /** Fade the status line in after this many milliseconds (0: at once). */
  messageDelayMs?: number;
  spinner?: boolean;
  /** Pinned to the top-right corner (an options button). */
  corner?: ReactNode;
  children?: ReactNode;
}

/** The full-window start screen: product mark, spinner and a status line. */
export function SplashScreen({ message, messageDelayMs = 0, spinner = true, corner, children }: SplashScreenProps) {
  const [showMessage, setShowMessage] = useState(messageDelayMs <= 0);
  useEffect(() => {
    if (messageDelayMs <= 0) return;
    const timer = setTimeout(() => setShowMessage(true), messageDelayMs);
    return () => clearTimeout(timer);
  }, [messageDelayMs]);
  return (
    <div className="vy-splash" aria-busy={spinner || undefined}>
      {corner && <div className="vy-splash__corner">{corner}</div>}
      <div className="vy-splash__center">
        <Logo size={72} className="vy-splash__logo" label={PRODUCT_NAME} />
        {spinner && <Spinner size="md" className="vy-splash__spinner" />}
        {message && (
          <p className={cx('vy-splash__message', showMessage && 'vy-splash__message--shown')} role="status">
            {message}
          </p>
        )}
        {children}
      </div>
    </div>
  );
}

export interface SplashDialogProps {
  title: ReactNode;
  children?: ReactNode;
  actions?: ReactNode;
  /** Shown above the title instead of the product mark. */
  media?: ReactNode;
  tone?: 'default' | 'danger';
}

/** A dialog that stands in for the whole client (start-up failures). It must be answered. */
export function SplashDialog({ title, children, actions, media, tone = 'default' }: SplashDialogProps) {
  const ref = useRef<HTMLDivElement>(null);
  const titleId = useId();
  const bodyId = useId();
  useFocusTrap(ref, true);
  return (
    <div className="vy-splash">
      <div
        ref={ref}
        role="alertdialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={children ? bodyId : undefined}
        tabIndex={-1}
        className={cx('vy-splash-dialog', `vy-splash-dialog--${tone}`)}
      >
        <div className="vy-splash-dialog__media">{media ?? <Logo size={44} />}</div>
        <h1 id={titleId} className="vy-splash-dialog__title">
          {title}
        </h1>
        {children && (
          <div id={bodyId} className="vy-splash-dialog__body">
            {children}
          </div>
        )}
        {actions && <div className="vy-splash-dialog__actions">{actions}</div>}
      </div>
    </div>
  );
}
