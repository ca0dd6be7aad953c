import { cx } from './cx';
import './Badge.css';

/** "99+" above 99; null for nothing to show. */
export function formatBadgeCount(count: number): string | null {
  if (!Number.isFinite(count) || count <= 0) return null;
  return count > 99 ? '99+' : String(Math.floor(count));
}

export interface BadgeProps {
  count: number;
  tone?: 'accent' | 'danger' | 'muted';
  /** Read by screen readers instead of the bare number ("3 unread"). */
  label?: string;
  className?: string;
}

/** A count pill; hidden at 0. */
export function Badge({ count, tone = 'accent', label, className }: BadgeProps) {
  const text = formatBadgeCount(count);
  if (text === null) return null;
  return (
    <span className={cx('vy-badge', `vy-badge--${tone}`, className)} aria-label={label}>
      {text}
    </span>
  );
}
