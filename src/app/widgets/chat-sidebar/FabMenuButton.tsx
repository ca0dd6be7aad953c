import { useRef, type ReactNode } from 'react';
import { Pencil, Plus } from 'lucide-react';
import { Icon, Menu, cx } from '../../shared/ui';

export interface FabMenuButtonProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** Button label while closed ("New Chat", "New Group"). */
  label: string;
  /** Button label while the menu is open. */
  closeLabel: string;
  /** Accessible name of the menu. */
  menuLabel: string;
  /** The menu's entries. */
  children: ReactNode;
}

/** A round pencil button at the bottom of a list; its menu opens upwards and the pencil turns into a cross. */
export function FabMenuButton({ open, onOpenChange, label, closeLabel, menuLabel, children }: FabMenuButtonProps) {
  const anchor = useRef<HTMLButtonElement>(null);
  return (
    <>
      <button
        ref={anchor}
        type="button"
        className={cx('vy-fab', open && 'vy-fab--open')}
        aria-label={open ? closeLabel : label}
        title={open ? closeLabel : label}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => onOpenChange(!open)}
      >
        <Icon icon={open ? Plus : Pencil} size={open ? 24 : 20} className="vy-fab__icon" />
      </button>
      <Menu open={open} onClose={() => onOpenChange(false)} anchorRef={anchor} label={menuLabel} placement="top-end" className="vy-fab-menu">
        {children}
      </Menu>
    </>
  );
}
