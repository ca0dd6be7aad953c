// One thread: its root, full width, then the replies as bubbles (the user's
// own on the right), and a small composer that posts into the thread.
import { memo, useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { SendHorizontal } from 'lucide-react';
import { ReceiptType, type MatrixClient, type MatrixEvent, type Room } from 'matrix-js-sdk';
import { formatClockTime, isConfirmedEventId, resolveText } from '../../entities/message';
import { useTranslation } from '../../shared/i18n';
import { ErrorBoundary, IconButton, Spinner, cx } from '../../shared/ui';
import { useSetting } from '../../system/state/settings';
import { threadRowText } from './rules';
import { threadSenderName } from './ThreadList';
import { useThreadTimeline } from './useThreadTimeline';

const ThreadRow = memo(function ThreadRow({ room, event, isRoot, isOwn }: { room: Room; event: MatrixEvent; isRoot: boolean; isOwn: boolean; version: number }) {
  const { t } = useTranslation();
  const name = threadSenderName(room, event.getSender(), t);
  const text = resolveText(threadRowText(event), t);
  const time = <time className="vy-thread-row__time">{formatClockTime(event.getTs())}</time>;
  if (isRoot) {
    return (
      <div className="vy-thread-root" data-testid="thread-root">
        <div className="vy-thread-root__label">{t('thread.thread_start', { name })}</div>
        <div className="vy-thread-row__text">{text}</div>
        {time}
      </div>
    );
  }
  return (
    <div className={cx('vy-thread-row', isOwn && 'vy-thread-row--own')} data-testid="thread-reply">
      <div className="vy-thread-row__bubble">
        <div className="vy-thread-row__sender">{name}</div>
        <div className="vy-thread-row__text">{text}</div>
        {time}
      </div>
    </div>
  );
});

function ThreadComposer({ onSend }: { onSend: (text: string) => Promise<boolean> }) {
  const { t } = useTranslation();
  const [text, setText] = useState('');
  const [sending, setSending] = useState(false);
  const field = useRef<HTMLTextAreaElement>(null);
  const canSend = text.trim() !== '' && !sending;
  const send = async () => {
    if (!canSend) return;
    setSending(true);
    const ok = await onSend(text.trim());
    setSending(false);
    if (ok) setText('');
    field.current?.focus();
  };
  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (e.key === 'Enter' && !e.shiftKey && !e.nativeEvent.isComposing) {
      e.preventDefault();
      void send();
    }
  };
  return (
    <div className="vy-thread-composer">
      <textarea
        ref={field}
        className="vy-thread-composer__field"
        rows={1}
        value={text}
        placeholder={t('thread.composer_placeholder')}
        aria-label={t('thread.composer_placeholder')}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={onKeyDown}
        autoFocus
      />
      <IconButton icon={SendHorizontal} variant="primary" label={t('thread.send')} disabled={!canSend} onClick={() => void send()} />
    </div>
  );
}

export interface ThreadTimelineViewProps {
  client: MatrixClient;
  room: Room;
  rootId: string;
}

export function ThreadTimelineView({ client, room, rootId }: ThreadTimelineViewProps) {
  const { t } = useTranslation();
  const { events, loading, reload, version } = useThreadTimeline(client, room, rootId);
  const [showReceipts] = useSetting('showReadReceipts');
  const myUserId = client.getSafeUserId();
  const end = useRef<HTMLDivElement>(null);

  // A change in the number of rows brings the end into view.
  useLayoutEffect(() => {
    end.current?.scrollIntoView({ block: 'end' });
  }, [events.length]);

  // Reading the thread marks it read: a receipt on its latest confirmed reply.
  const lastReply = [...events].reverse().find((ev) => ev.getId() !== rootId && isConfirmedEventId(ev.getId()));
  const lastReplyId = lastReply?.getId();
  useEffect(() => {
    if (!lastReply) return;
    client.sendReadReceipt(lastReply, showReceipts ? ReceiptType.Read : ReceiptType.ReadPrivate).catch((error: unknown) => {
      console.warn('[Threads] Failed to send read receipt:', error);
    });
    // One receipt per latest reply.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [client, lastReplyId, showReceipts]);

  const send = async (text: string): Promise<boolean> => {
    try {
      await client.sendMessage(room.roomId, rootId, { msgtype: 'm.text', body: text } as never);
      reload();
      return true;
    } catch (error) {
      console.warn('[Threads] Failed to send thread reply', error);
      return false;
    }
  };

  return (
    <div className="vy-thread-view">
      <div className="vy-thread-view__scroll" role="log" aria-label={t('thread.title_thread')} aria-busy={loading} data-testid="thread-timeline">
        {loading && events.length === 0 ? (
          <div className="vy-threads__state" role="status">
            <Spinner size="sm" label={t('common.loading')} />
          </div>
        ) : (
          events.map((event, index) => (
            <ErrorBoundary key={event.getId()} area="thread-row" reportKey={event.getId()} fallback={<div className="vy-thread-row">{t('message.could_not_be_shown')}</div>}>
              <ThreadRow room={room} event={event} isRoot={index === 0 && event.getId() === rootId} isOwn={event.getSender() === myUserId} version={version} />
            </ErrorBoundary>
          ))
        )}
        <div ref={end} />
      </div>
      <ThreadComposer onSend={send} />
    </div>
  );
}
