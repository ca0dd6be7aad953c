import { useCallback, useEffect, useRef, useState, type FocusEvent, type KeyboardEvent } from 'react';
import { useVirtualizer } from '@tanstack/react-virtual';
import type { MatrixClient } from 'matrix-js-sdk';
import { ArchiveEntryRow } from './ArchiveEntryRow';
import { InviteRow } from './InviteRow';
import { RoomRow } from './RoomRow';
import type { ChatListItem } from './useChatListItems';
import { ErrorBoundary } from '../../shared/ui';

/** A row whose drawing failed: the room's name (or id), still opening the room. */
function RowFallback({ client, roomId, onSelect }: { client: MatrixClient; roomId: string; onSelect: (roomId: string) => void }) {
  let name = roomId;
  try {
    name = client.getRoom(roomId)?.name || roomId;
  } catch {
    /* the id will do */
  }
  return (
    <button type="button" className="vy-room-row vy-room-row--fallback" onClick={() => onSelect(roomId)}>
      <span className="vy-room-row__name">{name}</span>
    </button>
  );
}

export const ROOM_ROW_HEIGHT = 72;
export const INVITE_ROW_HEIGHT = 76;
const OVERSCAN = 4;

export interface VirtualRoomListProps {
  client: MatrixClient;
  items: readonly ChatListItem[];
  selectedRoomId: string | null;
  /** Accessible name of the list. */
  label: string;
  inChatsList: boolean;
  showRole?: boolean;
  onSelectRoom: (roomId: string) => void;
  onContextMenu: (roomId: string, x: number, y: number) => void;
  /** The archive entry was chosen. */
  onOpenArchive?: () => void;
  onPinnedDrop?: (draggedRoomId: string, targetRoomId: string) => void;
  onMovePinned?: (roomId: string, delta: -1 | 1) => void;
}

/** Index the arrow, paging and Home/End keys lead to, or null for other keys. */
export function nextRowIndex(key: string, current: number, count: number, pageSize: number): number | null {
  if (count === 0) return null;
  const last = count - 1;
  switch (key) {
    case 'ArrowDown':
      return Math.min(last, current + 1);
    case 'ArrowUp':
      return Math.max(0, current - 1);
    case 'Home':
      return 0;
    case 'End':
      return last;
    case 'PageDown':
      return Math.min(last, current + pageSize);
    case 'PageUp':
      return Math.max(0, current - pageSize);
    default:
      return null;
  }
}

/**
 * The rows of a room list, drawn only where they can be seen, so the page
 * holds a few dozen rows whether there are ten rooms or ten thousand. The
 * arrow keys move between rows (one of them is in the tab order), Enter opens.
 */
export function VirtualRoomList({
  client,
  items,
  selectedRoomId,
  label,
  inChatsList,
  showRole,
  onSelectRoom,
  onContextMenu,
  onOpenArchive,
  onPinnedDrop,
  onMovePinned,
}: VirtualRoomListProps) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const [activeKey, setActiveKey] = useState<string | null>(null);
  const focusKey = useRef<string | null>(null);

  // Rows have fixed heights by kind, so positions follow from the items alone
  // and are recomputed only when the items change.
  const getItemKey = useCallback((index: number) => items[index]?.key ?? index, [items]);
  const estimateSize = useCallback((index: number) => (items[index]?.kind === 'invite' ? INVITE_ROW_HEIGHT : ROOM_ROW_HEIGHT), [items]);
  const virtualizer = useVirtualizer({
    count: items.length,
    getScrollElement: () => scrollRef.current,
    estimateSize,
    getItemKey,
    overscan: OVERSCAN,
  });

  // The row in the tab order: the one last focused, else the open room, else the first.
  const keyIndex = activeKey ? items.findIndex((item) => item.key === activeKey) : -1;
  const selectedIndex = selectedRoomId ? items.findIndex((item) => item.kind === 'room' && item.roomId === selectedRoomId) : -1;
  const activeIndex = keyIndex >= 0 ? keyIndex : selectedIndex >= 0 ? selectedIndex : 0;

  useEffect(() => {
    const key = focusKey.current;
    if (!key) return;
    const row = scrollRef.current?.querySelector<HTMLElement>(`[data-row-key="${CSS.escape(key)}"]`);
    if (row) {
      focusKey.current = null;
      row.focus({ preventScroll: true });
    }
  });

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const pageSize = Math.max(1, Math.floor((scrollRef.current?.clientHeight ?? 0) / ROOM_ROW_HEIGHT));
    const next = nextRowIndex(event.key, activeIndex, items.length, pageSize);
    if (next === null) return;
    event.preventDefault();
    const key = items[next].key;
    setActiveKey(key);
    focusKey.current = key;
    virtualizer.scrollToIndex(next, { align: 'auto' });
  };

  const onFocus = (event: FocusEvent<HTMLDivElement>) => {
    const row = (event.target as HTMLElement).closest<HTMLElement>('[data-row-key]');
    const key = row?.dataset.rowKey;
    if (key && key !== activeKey) setActiveKey(key);
  };

  return (
    <div ref={scrollRef} className="vy-room-list" aria-label={label} role="group" onKeyDown={onKeyDown} onFocus={onFocus}>
      <div className="vy-room-list__inner" style={{ height: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map((row) => {
          const item = items[row.index];
          if (!item) return null;
          const active = row.index === activeIndex;
          // The slot moves; the row inside re-renders only when its own props change.
          return (
            <div key={item.key} className="vy-room-list__slot" style={{ transform: `translateY(${row.start}px)` }}>
              <ErrorBoundary
                area="chat-list-row"
                reportKey={item.kind === 'archive' ? 'archive' : item.roomId}
                fallback={item.kind === 'archive' ? null : <RowFallback client={client} roomId={item.roomId} onSelect={onSelectRoom} />}
              >
              {item.kind === 'invite' ? (
                <InviteRow client={client} roomId={item.roomId} inChatsList={inChatsList} active={active} onAccepted={onSelectRoom} />
              ) : item.kind === 'archive' ? (
                <ArchiveEntryRow client={client} roomIds={item.roomIds} active={active} onOpen={() => onOpenArchive?.()} />
              ) : (
                <RoomRow
                  client={client}
                  roomId={item.roomId}
                  selected={item.roomId === selectedRoomId}
                  pinned={item.pinned}
                  active={active}
                  showRole={showRole}
                  onSelect={onSelectRoom}
                  onContextMenu={onContextMenu}
                  onPinnedDrop={onPinnedDrop}
                  onMovePinned={onMovePinned}
                />
              )}
              </ErrorBoundary>
            </div>
          );
        })}
      </div>
    </div>
  );
}
