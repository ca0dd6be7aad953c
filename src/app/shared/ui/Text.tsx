import { forwardRef, type ElementType, type HTMLAttributes } from 'react';
import { cx } from './cx';
import './Text.css';

export type TextSize = 'xs' | 'sm' | 'md' | 'lg' | 'xl' | '2xl';
export type TextTone = 'default' | 'muted' | 'faint' | 'accent' | 'danger' | 'success' | 'warning';
export type TextWeight = 'regular' | 'medium' | 'semibold' | 'bold';

export interface TextProps extends HTMLAttributes<HTMLElement> {
  as?: ElementType;
  size?: TextSize;
  tone?: TextTone;
  weight?: TextWeight;
  align?: 'start' | 'center' | 'end';
  /** One line with an ellipsis. */
  truncate?: boolean;
  htmlFor?: string;
}

/** Plain text on the type scale. Children are shown as text, never as markup. */
export const Text = forwardRef<HTMLElement, TextProps>(function Text(
  { as: Tag = 'span', size = 'md', tone = 'default', weight = 'regular', align, truncate, className, ...rest },
  ref,
) {
  return (
    <Tag
      ref={ref}
      className={cx(
        'vy-text',
        `vy-text--${size}`,
        `vy-text--${tone}`,
        `vy-text--${weight}`,
        align && `vy-text--align-${align}`,
        truncate && 'vy-text--truncate',
        className,
      )}
      {...rest}
    />
  );
});

export interface HeadingProps extends Omit<TextProps, 'as'> {
  level?: 1 | 2 | 3 | 4;
}

const HEADING_SIZES: Record<1 | 2 | 3 | 4, TextSize> = { 1: '2xl', 2: 'xl', 3: 'lg', 4: 'md' };

export const Heading = forwardRef<HTMLElement, HeadingProps>(function Heading({ level = 2, size, weight = 'semibold', ...rest }, ref) {
  return <Text ref={ref} as={`h${level}`} size={size ?? HEADING_SIZES[level]} weight={weight} {...rest} />;
});
