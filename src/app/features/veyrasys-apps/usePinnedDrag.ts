// Reordering pinned rows: drag one pinned row onto another, or move it with
// Alt+Arrow keys. Rows that are not pinned are neither sources nor targets.
import { useRef, useState, type DragEvent, type KeyboardEvent } from 'react';
import { movePinned } from '../../system/veyrasys-core';

export interface PinnedDragProps {
  draggable?: boolean;
  onDragStart?(event: DragEvent): void;
  onDragOver?(event: DragEvent): void;
  onDragLeave?(): void;
  onDrop?(event: DragEvent): void;
  onDragEnd?(): void;
  onKeyDown?(event: KeyboardEvent): void;
  'aria-keyshortcuts'?: string;
}

const DRAG_TYPE = 'application/x-veyra-pinned';

export function usePinnedDrag(pinned: readonly string[], onReorder: (ids: string[]) => void) {
  const dragged = useRef<string | null>(null);
  const [dropTarget, setDropTarget] = useState<string | null>(null);

  const rowProps = (id: string): PinnedDragProps => {
    const index = pinned.indexOf(id);
    if (index < 0) return {};
    const apply = (next: string[] | null) => {
      if (next) onReorder(next);
    };
    return {
      draggable: true,
      'aria-keyshortcuts': 'Alt+ArrowUp Alt+ArrowDown',
      onDragStart(event) {
        dragged.current = id;
        event.dataTransfer.effectAllowed = 'move';
        event.dataTransfer.setData(DRAG_TYPE, id);
        event.dataTransfer.setData('text/plain', id);
      },
      onDragOver(event) {
        if (dragged.current === null || dragged.current === id) return;
        event.preventDefault();
        event.dataTransfer.dropEffect = 'move';
        setDropTarget(id);
      },
      onDragLeave() {
        setDropTarget((current) => (current === id ? null : current));
      },
      onDrop(event) {
        event.preventDefault();
        const from = dragged.current ?? event.dataTransfer.getData(DRAG_TYPE);
        dragged.current = null;
        setDropTarget(null);
        if (from) apply(movePinned(pinned, from, id));
      },
      onDragEnd() {
        dragged.current = null;
        setDropTarget(null);
      },
      onKeyDown(event) {
        if (!event.altKey || (event.key !== 'ArrowUp' && event.key !== 'ArrowDown')) return;
        const neighbour = pinned[index + (event.key === 'ArrowUp' ? -1 : 1)];
        if (neighbour === undefined) return;
        event.preventDefault();
        // Moving the row in the page takes the focus from it; it comes back after the move.
        const focused = document.activeElement instanceof HTMLElement ? document.activeElement : null;
        apply(movePinned(pinned, id, neighbour));
        requestAnimationFrame(() => {
          if (focused?.isConnected && document.activeElement !== focused) focused.focus();
        });
      },
    };
  };

  return { rowProps, dropTarget };
}
