import { useCallback, useEffect, useRef, useState, type KeyboardEvent, type PointerEvent, type ReactNode } from 'react';
import { cx } from './cx';
import { PANEL_WIDTH_KEY_PREFIX, clampWidth, parseStoredPanelWidth } from './panelWidth';
import './ResizablePanel.css';

export interface ResizablePanelProps {
  /** Stored under "veyra-panel-width-" + this name; omit to keep the width for this page only. */
  storageName?: string;
  defaultWidth: number;
  minWidth: number;
  maxWidth: number;
  /** Accessible name of the handle. */
  handleLabel: string;
  /** Arrow-key steps in pixels (Shift uses the large one). */
  step?: number;
  largeStep?: number;
  children: ReactNode;
  className?: string;
  /** Hide the handle (e.g. when the panel fills a narrow window). */
  resizable?: boolean;
}

function readStored(name: string | undefined, min: number, max: number, fallback: number): number {
  if (!name) return fallback;
  try {
    return parseStoredPanelWidth(localStorage.getItem(PANEL_WIDTH_KEY_PREFIX + name), min, max, fallback);
  } catch {
    return fallback;
  }
}

/**
 * A panel with a drag handle on its right edge. The handle is a vertical
 * slider for assistive technology and moves with the arrow keys. The width
 * is stored when it changes outside a drag, so a drag is stored once.
 */
export function ResizablePanel({
  storageName,
  defaultWidth,
  minWidth,
  maxWidth,
  handleLabel,
  step = 8,
  largeStep = 32,
  children,
  className,
  resizable = true,
}: ResizablePanelProps) {
  const [width, setWidth] = useState(() => readStored(storageName, minWidth, maxWidth, defaultWidth));
  const [dragging, setDragging] = useState(false);
  const drag = useRef<{ startX: number; startWidth: number } | null>(null);

  useEffect(() => {
    if (!storageName || dragging) return;
    try {
      localStorage.setItem(PANEL_WIDTH_KEY_PREFIX + storageName, String(width));
    } catch {
      /* storage full or disabled: the width still applies to this page */
    }
  }, [storageName, width, dragging]);

  useEffect(() => {
    if (!dragging) return;
    const previous = document.body.style.userSelect;
    document.body.style.userSelect = 'none';
    return () => {
      document.body.style.userSelect = previous;
    };
  }, [dragging]);

  const onPointerDown = useCallback(
    (event: PointerEvent<HTMLDivElement>) => {
      if (event.button !== 0) return;
      event.currentTarget.setPointerCapture(event.pointerId);
      drag.current = { startX: event.clientX, startWidth: width };
      setDragging(true);
    },
    [width],
  );
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    if (!drag.current) return;
    setWidth(clampWidth(drag.current.startWidth + event.clientX - drag.current.startX, minWidth, maxWidth));
  };
  const endDrag = () => {
    drag.current = null;
    setDragging(false);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const delta = event.shiftKey ? largeStep : step;
    if (event.key === 'ArrowRight') setWidth((w) => clampWidth(w + delta, minWidth, maxWidth));
    else if (event.key === 'ArrowLeft') setWidth((w) => clampWidth(w - delta, minWidth, maxWidth));
    else if (event.key === 'Home') setWidth(minWidth);
    else if (event.key === 'End') setWidth(maxWidth);
    else return;
    event.preventDefault();
  };

  return (
    <div className={cx('vy-resizable', className)} style={{ width: resizable ? width : undefined }}>
      <div className="vy-resizable__content">{children}</div>
      {resizable && (
        <div
          role="slider"
          tabIndex={0}
          aria-label={handleLabel}
          aria-orientation="vertical"
          aria-valuemin={minWidth}
          aria-valuemax={maxWidth}
          aria-valuenow={width}
          className={cx('vy-resizable__handle', dragging && 'vy-resizable__handle--dragging')}
          onPointerDown={onPointerDown}
          onPointerMove={onPointerMove}
          onPointerUp={endDrag}
          onPointerCancel={endDrag}
          onKeyDown={onKeyDown}
        />
      )}
    </div>
  );
}
