// The room's timeline as a virtual list. The reader's place is kept: older
// history is put above without moving what is on screen, new rows follow
// only a reader who is at the end, and scrolling to the top loads older
// history.
import { forwardRef, useCallback, useEffect, useImperativeHandle, useMemo, useRef, useState, type ReactNode } from 'react';
import { reportReadingPosition } from '../../system/state/rooms/timelineTrim';
import { useVirtualizer } from '@tanstack/react-virtual';
import { ArrowDown } from 'lucide-react';
import { RoomEvent, RoomStateEvent, type MatrixClient, type Room, type RoomEmittedEvents } from 'matrix-js-sdk';
import {
  findLastOwnMessageId,
  getAcceptedEdit,
  getEditedContent,
  getReactionEntries,
  getReadReceiptInfo,
  type TimelineSnapshot,
} from '../../entities/message';
import { useRoomSignal } from '../../entities/room';
import { useTranslation } from '../../shared/i18n';
import { ErrorBoundary, Icon, Spinner, cx } from '../../shared/ui';
import { MessageBubble, MessageFallback, type BubbleActions } from '../message-bubble';
import { CallEventMessage, DayDivider, SystemEventMessage } from './SystemRows';
import { bubbleSignature, callSignature, rowKey, type TimelineItem } from './timelineRows';

/** Draws a row inside its own boundary, so a fault while working out the row is caught there too. */
function DrawRow({ draw, item }: { draw: (item: TimelineItem) => ReactNode; item: TimelineItem }) {
  return <>{draw(item)}</>;
}

/** Distance from the top (px) at which older history starts loading. */
export const LOAD_OLDER_THRESHOLD_PX = 600;
/** A reader this close to the end (px) counts as at the end and follows new rows. */
export const AT_END_THRESHOLD_PX = 48;
/** How long a jumped-to row stays highlighted. */
export const JUMP_HIGHLIGHT_MS = 2_000;
const JUMP_RETRIES = 20;
/** Rows starting this close below the view's top count as at the top edge. */
const TOP_EDGE_PX = 24;
const JUMP_RETRY_MS = 150;

export interface TimelineHandle {
  /** Scrolls the event's row to the middle and highlights it; false when it cannot be found. */
  jumpToEvent(eventId: string): Promise<boolean>;
  scrollToEnd(): void;
}

export interface TimelineProps {
  client: MatrixClient;
  room: Room;
  myUserId: string;
  items: readonly TimelineItem[];
  snapshot: TimelineSnapshot;
  actions: BubbleActions;
  canLoadOlder: boolean;
  isLoadingOlder: boolean;
  isLoadingHistory: boolean;
  onLoadOlder: () => void;
  loadUntilEvent: (eventId: string) => Promise<boolean>;
  /** Shown when there are no rows (a search without results, or an empty room). */
  emptyText: string;
}

function estimateSize(item: TimelineItem | undefined): number {
  if (!item) return 40;
  if (item.kind === 'system') return 30;
  if (item.kind === 'call') return 58;
  return (item.row.showTail ? 62 : 40) + (item.row.dayDivider ? 40 : 0);
}

/** Read receipts and member profiles of the room change the rows' marks, names and avatars. */
const ROW_DETAIL_EVENTS: readonly RoomEmittedEvents[] = [RoomEvent.Receipt, RoomStateEvent.Members];

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export const Timeline = forwardRef<TimelineHandle, TimelineProps>(function Timeline(props, ref) {
  const { client, room, myUserId, items, snapshot, actions, canLoadOlder, isLoadingOlder, isLoadingHistory, onLoadOlder, loadUntilEvent, emptyText } = props;
  const { t } = useTranslation();
  const scrollRef = useRef<HTMLDivElement>(null);
  const [highlighted, setHighlighted] = useState<string | null>(null);
  const [awayFromEnd, setAwayFromEnd] = useState(false);
  const rowsVersion = useRoomSignal(room, ROW_DETAIL_EVENTS);

  const itemsRef = useRef(items);
  itemsRef.current = items;

  const virtualizer = useVirtualizer({
    count: items.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: (index) => estimateSize(itemsRef.current[index]),
    getItemKey: (index) => rowKey(itemsRef.current[index].row.event),
    overscan: 6,
    anchorTo: 'end',
    followOnAppend: true,
    scrollEndThreshold: AT_END_THRESHOLD_PX,
    paddingStart: 8,
    paddingEnd: 12,
  });

  // A row at the top edge of the view that changes size (its header comes
  // or goes when older rows land above it) keeps its lower part in place, as
  // rows above the view do; the reader is looking below it.
  virtualizer.shouldAdjustScrollPositionOnItemSizeChange = (item, _delta, instance) => {
    const offset = instance.scrollOffset ?? 0;
    if (!instance.itemSizeCache.has(item.key)) return item.start < offset;
    if (item.end <= offset) return instance.scrollDirection !== 'backward';
    return item.start >= offset - 1 && item.start <= offset + TOP_EDGE_PX;
  };

  // A room starts at its newest row.
  const roomRef = useRef<string | null>(null);
  useEffect(() => {
    if (items.length === 0 || roomRef.current === room.roomId) return;
    roomRef.current = room.roomId;
    virtualizer.scrollToEnd();
  }, [room.roomId, items.length, virtualizer]);

  const maybeLoadOlder = useCallback(() => {
    const el = scrollRef.current;
    if (!el || !canLoadOlder || isLoadingOlder || isLoadingHistory) return;
    const nearTop = el.scrollTop < LOAD_OLDER_THRESHOLD_PX;
    const unfilled = el.scrollHeight <= el.clientHeight + LOAD_OLDER_THRESHOLD_PX;
    if (nearTop || unfilled) onLoadOlder();
  }, [canLoadOlder, isLoadingOlder, isLoadingHistory, onLoadOlder]);

  const updateAwayFromEnd = useCallback(() => {
    const el = scrollRef.current;
    if (el) setAwayFromEnd(el.scrollHeight - el.scrollTop - el.clientHeight > AT_END_THRESHOLD_PX * 4);
  }, []);

  // Rows that do not fill the view yet page further back on their own.
  useEffect(() => {
    updateAwayFromEnd();
    if (roomRef.current === room.roomId) maybeLoadOlder();
  }, [items, maybeLoadOlder, updateAwayFromEnd, room.roomId]);

  const onScroll = useCallback(() => {
    updateAwayFromEnd();
    maybeLoadOlder();
  }, [maybeLoadOlder, updateAwayFromEnd]);

  // History far above a reader at the end may be dropped (and loaded again on scroll-back).
  useEffect(() => reportReadingPosition(room.roomId, !awayFromEnd), [room.roomId, awayFromEnd]);

  useImperativeHandle(
    ref,
    () => ({
      async jumpToEvent(eventId: string) {
        const indexOf = () => itemsRef.current.findIndex((item) => item.row.event.getId() === eventId);
        let index = indexOf();
        if (index < 0) {
          await loadUntilEvent(eventId);
          for (let i = 0; i < JUMP_RETRIES && index < 0; i++) {
            await sleep(JUMP_RETRY_MS);
            index = indexOf();
          }
        }
        if (index < 0) return false;
        virtualizer.scrollToIndex(index, { align: 'center' });
        setHighlighted(eventId);
        setTimeout(() => setHighlighted((h) => (h === eventId ? null : h)), JUMP_HIGHLIGHT_MS);
        return true;
      },
      scrollToEnd() {
        virtualizer.scrollToEnd();
      },
    }),
    [virtualizer, loadUntilEvent],
  );

  const lastOwnId = useMemo(() => findLastOwnMessageId(items.map((i) => i.row.event), myUserId), [items, myUserId]);

  const renderItem = (item: TimelineItem) => {
    const ev = item.row.event;
    if (item.kind === 'system') return <SystemEventMessage event={ev} row={item.text} />;
    if (item.kind === 'call') {
      const summary = snapshot.callsMap.get(String(ev.getContent().call_id ?? ''));
      return <CallEventMessage invite={ev} summary={summary} myUserId={myUserId} signature={callSignature(summary)} />;
    }
    const id = ev.getId() ?? '';
    const isOwn = ev.getSender() === myUserId;
    const reactions = getReactionEntries(snapshot.reactionMap, id, myUserId);
    const isLastOwnMessage = isOwn && id === lastOwnId;
    const readReceipt = isOwn ? getReadReceiptInfo(room, ev, myUserId) : null;
    const pollVotes = snapshot.pollVotesMap.get(id);
    const edit = getAcceptedEdit(ev, snapshot.editsMap);
    const signature =
      bubbleSignature({ room, event: ev, showTail: item.row.showTail, reactions, isLastOwnMessage, readReceipt, edits: snapshot.editsMap, pollVotes }) +
      `|${rowsVersion}`;
    return (
      <>
        {item.row.dayDivider && <DayDivider timestamp={ev.getTs()} />}
        <MessageBubble
          client={client}
          room={room}
          event={ev}
          myUserId={myUserId}
          isOwn={isOwn}
          showTail={item.row.showTail}
          reactions={reactions}
          isLastOwnMessage={isLastOwnMessage}
          readReceipt={readReceipt}
          editedContent={getEditedContent(edit)}
          pollVotes={pollVotes}
          actions={actions}
          signature={signature}
        />
      </>
    );
  };

  const virtualItems = virtualizer.getVirtualItems();
  return (
    <div className="vy-timeline">
      <div
        ref={scrollRef}
        className="vy-timeline__scroll"
        onScroll={onScroll}
        role="log"
        aria-live="polite"
        aria-busy={isLoadingHistory || isLoadingOlder}
        aria-label={t('chat.timeline')}
        data-testid="timeline"
      >
        {items.length === 0 ? (
          <div className="vy-timeline__empty">{isLoadingHistory ? <Spinner /> : emptyText}</div>
        ) : (
          <div className="vy-timeline__sizer" style={{ height: virtualizer.getTotalSize() }}>
            {virtualItems.map((v) => {
              const item = items[v.index];
              const id = item.row.event.getId();
              return (
                <div
                  key={v.key}
                  ref={virtualizer.measureElement}
                  data-index={v.index}
                  id={id ? `event-${id}` : undefined}
                  className={cx('vy-timeline__row', highlighted !== null && id === highlighted && 'vy-timeline__row--highlight')}
                  style={{ transform: `translateY(${v.start}px)` }}
                >
                  <ErrorBoundary
                    area="timeline-row"
                    reportKey={id ?? `index-${v.index}`}
                    fallback={<MessageFallback event={item.row.event} />}
                  >
                    <DrawRow draw={renderItem} item={item} />
                  </ErrorBoundary>
                </div>
              );
            })}
          </div>
        )}
      </div>
      {(isLoadingOlder || (isLoadingHistory && items.length > 0)) && (
        <div className="vy-timeline__loading" role="status">
          <Spinner size="sm" />
          <span>{t('chat.loading_history')}</span>
        </div>
      )}
      {awayFromEnd && items.length > 0 && (
        <button type="button" className="vy-timeline__to-end" onClick={() => virtualizer.scrollToEnd()} aria-label={t('chat.jump_to_latest')} title={t('chat.jump_to_latest')}>
          <Icon icon={ArrowDown} size={18} />
        </button>
      )}
    </div>
  );
});
