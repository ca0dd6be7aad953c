// The line under a thread root in the main timeline: "1 reply" / "N replies",
// who wrote last and what, and a dot while the thread has unread replies.
// It follows its thread by itself, so the bubble above it is not redrawn.
import { MessagesSquare } from 'lucide-react';
import type { MatrixEvent, Room } from 'matrix-js-sdk';
import { contentBody, eventContent, getSenderDisplayName, resolveText, truncateText } from '../../entities/message';
import { useThreadSummary } from '../../features/threads';
import { useTranslation } from '../../shared/i18n';
import { Icon } from '../../shared/ui';

const LATEST_LENGTH = 80;

export function ThreadSummary({ room, event, onOpen }: { room: Room; event: MatrixEvent; onOpen: (rootId: string) => void }) {
  const { t } = useTranslation();
  const summary = useThreadSummary(room, event);
  const rootId = event.getId();
  if (!summary || !rootId) return null;
  const latestSender = summary.latestReply?.getSender() ?? summary.latestSender;
  const latestBody = summary.latestReply ? contentBody(eventContent(summary.latestReply)) : '';
  const name = latestSender ? resolveText(getSenderDisplayName(room.getMember(latestSender)?.name, latestSender), t) : '';
  const count = t('thread.replies', { count: summary.replyCount });
  return (
    <button type="button" className="vy-thread-summary" onClick={() => onOpen(rootId)} aria-label={`${count}. ${t('thread.open_thread')}`} data-testid="thread-summary">
      <Icon icon={MessagesSquare} size={14} />
      <span className="vy-thread-summary__count">{count}</span>
      {name && (
        <span className="vy-thread-summary__latest">
          {name}
          {latestBody && `: ${truncateText(latestBody.replace(/\s+/g, ' '), LATEST_LENGTH)}`}
        </span>
      )}
      {summary.hasUnread && <span className="vy-thread-summary__dot" role="img" aria-label={t('thread.new')} />}
    </button>
  );
}
