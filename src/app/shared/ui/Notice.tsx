import type { ReactNode } from 'react';
import { AlertTriangle, CheckCircle2, Info, XCircle } from 'lucide-react';
import { cx } from './cx';
import { Icon } from './Icon';
import './Notice.css';

export interface NoticeProps {
  tone?: 'info' | 'warning' | 'danger' | 'success';
  title?: ReactNode;
  children?: ReactNode;
  /** Buttons or links at the end. */
  actions?: ReactNode;
  className?: string;
}

const ICONS = { info: Info, warning: AlertTriangle, danger: XCircle, success: CheckCircle2 };

/** An inline message box (warnings, failures, confirmations). Warnings and failures are announced. */
export function Notice({ tone = 'info', title, children, actions, className }: NoticeProps) {
  return (
    <div className={cx('vy-notice', `vy-notice--${tone}`, className)} role={tone === 'danger' || tone === 'warning' ? 'alert' : 'status'}>
      <Icon icon={ICONS[tone]} size={18} className="vy-notice__icon" />
      <div className="vy-notice__content">
        {title && <div className="vy-notice__title">{title}</div>}
        {children && <div className="vy-notice__body">{children}</div>}
        {actions && <div className="vy-notice__actions">{actions}</div>}
      </div>
    </div>
  );
}
