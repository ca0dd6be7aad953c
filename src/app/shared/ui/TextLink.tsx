import { forwardRef, type AnchorHTMLAttributes } from 'react';
import { cx } from './cx';
import './TextLink.css';

export interface TextLinkProps extends AnchorHTMLAttributes<HTMLAnchorElement> {
  /** Open in a new window, without handing this page to the target. */
  external?: boolean;
  tone?: 'accent' | 'muted' | 'danger';
}

export const TextLink = forwardRef<HTMLAnchorElement, TextLinkProps>(function TextLink(
  { external, tone = 'accent', className, rel, target, ...rest },
  ref,
) {
  return (
    <a
      ref={ref}
      className={cx('vy-link', `vy-link--${tone}`, className)}
      target={external ? '_blank' : target}
      rel={external ? 'noopener noreferrer' : rel}
      {...rest}
    />
  );
});

export interface LinkButtonProps extends React.ButtonHTMLAttributes<HTMLButtonElement> {
  tone?: 'accent' | 'muted' | 'danger';
}

/** Looks like a link, acts as a button (for actions that are not navigation). */
export const LinkButton = forwardRef<HTMLButtonElement, LinkButtonProps>(function LinkButton(
  { tone = 'accent', className, type = 'button', ...rest },
  ref,
) {
  return <button ref={ref} type={type} className={cx('vy-link', 'vy-link--button', `vy-link--${tone}`, className)} {...rest} />;
});
