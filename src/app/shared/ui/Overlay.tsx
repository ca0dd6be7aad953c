import type { MouseEvent, ReactNode } from 'react';
import { cx } from './cx';
import { Portal } from './Portal';
import './Overlay.css';

export interface OverlayProps {
  children: ReactNode;
  /** Called for a click on the backdrop itself (not on the content). */
  onBackdropClick?: () => void;
  /** "center" for dialogs, "cover" for full-screen layers such as a busy screen. */
  placement?: 'center' | 'cover';
  /** Dim the page behind (default true). */
  dim?: boolean;
  className?: string;
}

/** A layer above the page, mounted into the overlay container. */
export function Overlay({ children, onBackdropClick, placement = 'center', dim = true, className }: OverlayProps) {
  const onMouseDown = (event: MouseEvent<HTMLDivElement>) => {
    if (event.target === event.currentTarget) onBackdropClick?.();
  };
  return (
    <Portal>
      <div className={cx('vy-overlay', `vy-overlay--${placement}`, dim && 'vy-overlay--dim', className)} onMouseDown={onMouseDown}>
        {children}
      </div>
    </Portal>
  );
}
