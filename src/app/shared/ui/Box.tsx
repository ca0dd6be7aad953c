import { forwardRef, type CSSProperties, type ElementType, type HTMLAttributes } from 'react';
import { cx } from './cx';
import './Box.css';

export type Space = 0 | 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8;

export interface BoxProps extends HTMLAttributes<HTMLElement> {
  as?: ElementType;
  /** Lays children out as a flex row or column. */
  direction?: 'row' | 'column';
  gap?: Space;
  padding?: Space;
  align?: CSSProperties['alignItems'];
  justify?: CSSProperties['justifyContent'];
  wrap?: boolean;
  /** Take the remaining space of a flex parent. */
  grow?: boolean;
}

const space = (n: Space | undefined) => (n === undefined ? undefined : `var(--vy-space-${n})`);

/** A layout container: flex direction, gap and padding from the spacing scale. */
export const Box = forwardRef<HTMLElement, BoxProps>(function Box(
  { as: Tag = 'div', direction, gap, padding, align, justify, wrap, grow, className, style, ...rest },
  ref,
) {
  return (
    <Tag
      ref={ref}
      className={cx('vy-box', direction && `vy-box--${direction}`, wrap && 'vy-box--wrap', grow && 'vy-box--grow', className)}
      style={{ gap: space(gap), padding: space(padding), alignItems: align, justifyContent: justify, ...style }}
      {...rest}
    />
  );
});

export interface CardProps extends BoxProps {
  /** Raised adds a shadow (dialogs, floating panels). */
  elevation?: 'flat' | 'raised';
}

/** A surface with a border and rounded corners. */
export const Card = forwardRef<HTMLElement, CardProps>(function Card({ elevation = 'flat', className, padding = 5, ...rest }, ref) {
  return <Box ref={ref} padding={padding} className={cx('vy-card', `vy-card--${elevation}`, className)} {...rest} />;
});
