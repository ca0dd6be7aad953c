// A row's menu: opened by its three-dot button (below the button) or by a
// right-click (at the pointer).
import { useRef, useState, type MouseEvent, type RefObject } from 'react';

export function useRowMenu() {
  const button = useRef<HTMLButtonElement>(null);
  const point = useRef<HTMLSpanElement>(null);
  const [open, setOpen] = useState<null | 'button' | { x: number; y: number }>(null);
  return {
    button,
    point,
    isOpen: open !== null,
    /** Where the zero-size anchor of a right-click sits. */
    pointStyle: typeof open === 'object' && open !== null ? { position: 'fixed' as const, left: open.x, top: open.y, width: 0, height: 0 } : { display: 'none' as const },
    anchor: (typeof open === 'object' && open !== null ? point : button) as RefObject<HTMLElement | null>,
    openFromButton: () => setOpen('button'),
    openAtPointer: (event: MouseEvent) => {
      event.preventDefault();
      setOpen({ x: event.clientX, y: event.clientY });
    },
    close: () => setOpen(null),
  };
}
