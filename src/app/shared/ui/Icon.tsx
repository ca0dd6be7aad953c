import type { ComponentType, SVGProps } from 'react';
import { cx } from './cx';

/** Any icon component of the icon set (or an own SVG component with the same props). */
export type IconComponent = ComponentType<SVGProps<SVGSVGElement> & { size?: number | string; strokeWidth?: number | string }>;

export interface IconProps {
  icon: IconComponent;
  size?: number;
  /** Give a label only when the icon alone carries meaning; otherwise it is hidden from screen readers. */
  label?: string;
  className?: string;
  strokeWidth?: number;
}

export function Icon({ icon: Glyph, size = 18, label, className, strokeWidth = 2 }: IconProps) {
  return (
    <Glyph
      className={cx('vy-icon', className)}
      width={size}
      height={size}
      size={size}
      strokeWidth={strokeWidth}
      role={label ? 'img' : undefined}
      aria-label={label}
      aria-hidden={label ? undefined : true}
      focusable="false"
    />
  );
}
