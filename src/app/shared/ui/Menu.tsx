import {
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type CSSProperties,
  type KeyboardEvent,
  type ReactNode,
  type RefObject,
} from 'react';
import { cx } from './cx';
import { Icon, type IconComponent } from './Icon';
import { Portal } from './Portal';
import './Menu.css';

export type MenuPlacement = 'bottom-start' | 'bottom-end' | 'top-start' | 'top-end';

export interface MenuProps {
  open: boolean;
  onClose: () => void;
  /** The element the menu opens from (its trigger button). */
  anchorRef: RefObject<HTMLElement | null>;
  /** Accessible name of the menu. */
  label: string;
  placement?: MenuPlacement;
  children: ReactNode;
  className?: string;
}

const GAP = 6;
const MARGIN = 8;

/** Where the menu goes: beside the anchor, flipped and clamped to stay on screen. */
export function menuPosition(
  anchor: { top: number; bottom: number; left: number; right: number },
  menu: { width: number; height: number },
  viewport: { width: number; height: number },
  placement: MenuPlacement,
): { top: number; left: number } {
  const wantsTop = placement.startsWith('top');
  const below = anchor.bottom + GAP;
  const above = anchor.top - GAP - menu.height;
  let top = wantsTop ? above : below;
  if (wantsTop && top < MARGIN && below + menu.height <= viewport.height - MARGIN) top = below;
  if (!wantsTop && top + menu.height > viewport.height - MARGIN && above >= MARGIN) top = above;
  let left = placement.endsWith('end') ? anchor.right - menu.width : anchor.left;
  left = Math.min(Math.max(MARGIN, left), Math.max(MARGIN, viewport.width - MARGIN - menu.width));
  top = Math.min(Math.max(MARGIN, top), Math.max(MARGIN, viewport.height - MARGIN - menu.height));
  return { top, left };
}

const items = (root: HTMLElement) => [...root.querySelectorAll<HTMLElement>('[role="menuitem"]:not([aria-disabled="true"])')];

/** A pop-up menu: arrow keys move, Enter picks, Escape or a click outside closes. */
export function Menu({ open, onClose, anchorRef, label, placement = 'bottom-start', children, className }: MenuProps) {
  const ref = useRef<HTMLDivElement>(null);
  const [style, setStyle] = useState<CSSProperties>({ visibility: 'hidden' });

  useLayoutEffect(() => {
    if (!open) return;
    const place = () => {
      const anchor = anchorRef.current;
      const menu = ref.current;
      if (!anchor || !menu) return;
      const pos = menuPosition(
        anchor.getBoundingClientRect(),
        { width: menu.offsetWidth, height: menu.offsetHeight },
        { width: window.innerWidth, height: window.innerHeight },
        placement,
      );
      setStyle({ top: pos.top, left: pos.left });
    };
    place();
    window.addEventListener('resize', place);
    window.addEventListener('scroll', place, true);
    return () => {
      window.removeEventListener('resize', place);
      window.removeEventListener('scroll', place, true);
    };
  }, [open, anchorRef, placement]);

  useEffect(() => {
    if (!open) return;
    items(ref.current!)[0]?.focus({ preventScroll: true });
    const onPointerDown = (event: PointerEvent) => {
      const target = event.target as Node;
      if (ref.current?.contains(target) || anchorRef.current?.contains(target)) return;
      onClose();
    };
    document.addEventListener('pointerdown', onPointerDown, true);
    return () => document.removeEventListener('pointerdown', onPointerDown, true);
  }, [open, onClose, anchorRef]);

  if (!open) return null;

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const list = items(event.currentTarget);
    const at = list.indexOf(document.activeElement as HTMLElement);
    const move = (index: number) => {
      event.preventDefault();
      list[(index + list.length) % list.length]?.focus();
    };
    switch (event.key) {
      case 'ArrowDown':
        return move(at + 1);
      case 'ArrowUp':
        return move(at <= 0 ? list.length - 1 : at - 1);
      case 'Home':
        return move(0);
      case 'End':
        return move(list.length - 1);
      case 'Escape':
        event.preventDefault();
        event.stopPropagation();
        onClose();
        anchorRef.current?.focus();
        return;
      case 'Tab':
        onClose();
        return;
    }
  };

  return (
    <Portal>
      <div ref={ref} role="menu" aria-label={label} className={cx('vy-menu', className)} style={style} onKeyDown={onKeyDown}>
        {children}
      </div>
    </Portal>
  );
}

export interface MenuItemProps {
  onSelect: () => void;
  children: ReactNode;
  icon?: IconComponent;
  /** A second, smaller line. */
  description?: ReactNode;
  tone?: 'default' | 'danger';
  disabled?: boolean;
}

export function MenuItem({ onSelect, children, icon, description, tone = 'default', disabled }: MenuItemProps) {
  return (
    <button
      type="button"
      role="menuitem"
      tabIndex={-1}
      aria-disabled={disabled || undefined}
      className={cx('vy-menu__item', `vy-menu__item--${tone}`)}
      onClick={() => !disabled && onSelect()}
    >
      {icon && <Icon icon={icon} size={18} className="vy-menu__icon" />}
      <span className="vy-menu__text">
        <span className="vy-menu__label">{children}</span>
        {description && <span className="vy-menu__description">{description}</span>}
      </span>
    </button>
  );
}

export function MenuDivider() {
  return <div role="separator" className="vy-menu__divider" />;
}
