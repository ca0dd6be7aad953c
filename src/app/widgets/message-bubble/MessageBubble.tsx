// One message of the timeline: header (avatar and name), the bubble with
// reply quote, poll and text, the time column with "edited", the delivery
// mark of an own message, and the reactions row below.
import { memo, type MouseEvent } from 'react';
import { MoreHorizontal, Reply, TriangleAlert } from 'lucide-react';
import type { MatrixClient, MatrixEvent, Room } from 'matrix-js-sdk';
import {
  formatClockTime,
  getBubbleContent,
  getDeliveryMark,
  getPollView,
  getReplyQuote,
  getSenderDisplayName,
  resolveText,
  shouldShowBubbleText,
  type ReactionEntry,
  type ReadReceiptInfo,
} from '../../entities/message';
import { useTranslation } from '../../shared/i18n';
import { ErrorBoundary, Icon, cx } from '../../shared/ui';
import { DeliveryMarkView, PollBlock, ReactionsRow, ReplyQuote } from './BubbleParts';
import { RetrySend } from '../../features/messaging/RetrySend';
import { useBubbleMedia } from './MediaPart';
import { MemberAvatar } from './MemberAvatar';
import { MessageBody } from './MessageBody';
import { MessageFallback } from './MessageFallback';
import { ThreadSummary } from './ThreadSummary';

/** What a bubble can ask of the chat area. One stable object per chat area. */
export interface BubbleActions {
  /** The context menu at a screen point. */
  openContextMenu: (event: MatrixEvent, point: { x: number; y: number }) => void;
  reply: (event: MatrixEvent) => void;
  toggleReaction: (eventId: string, key: string) => void;
  openReactionViewer?: (eventId: string, key: string) => void;
  openMemberCard: (userId: string) => void;
  vote: (pollEventId: string, answerId: string) => void;
  jumpToEvent: (eventId: string) => void;
  /** Opens the thread of a root; without it no thread summary is drawn. */
  openThread?: (rootId: string) => void;
}

export interface MessageBubbleProps {
  client: MatrixClient;
  room: Room;
  event: MatrixEvent;
  myUserId: string;
  isOwn: boolean;
  /** Show avatar and name (first of a group). */
  showTail: boolean;
  reactions: readonly ReactionEntry[];
  isLastOwnMessage: boolean;
  readReceipt: ReadReceiptInfo | null;
  /** The accepted edit's `m.new_content`. */
  editedContent?: Readonly<Record<string, unknown>>;
  pollVotes?: ReadonlyMap<string, ReadonlySet<string>>;
  actions: BubbleActions;
  /** Changes whenever anything drawn here changes; the bubble redraws only then. */
  signature: string;
}

function MessageBubbleView(props: MessageBubbleProps) {
  const { client, room, event, myUserId, isOwn, showTail, reactions, isLastOwnMessage, readReceipt, editedContent, pollVotes, actions } = props;
  const { t } = useTranslation();
  const eventId = event.getId() ?? '';
  const senderId = event.getSender() ?? '';
  const member = room.getMember(senderId);
  const senderName = resolveText(getSenderDisplayName(member?.name, senderId), t);
  const bubble = getBubbleContent(event, editedContent);
  const poll = bubble.isPoll ? getPollView(bubble.content, pollVotes, myUserId) : null;
  const quote = bubble.replyToEventId ? getReplyQuote(room.findEventById(bubble.replyToEventId)) : null;
  const media = useBubbleMedia(client, event, bubble, senderName);
  const showText = shouldShowBubbleText(bubble, media.voiceAvailable) && !media.replacesText;
  const mark = isOwn ? getDeliveryMark(event, readReceipt, isLastOwnMessage) : null;
  const bare = bubble.isPureEmotion || media.bare;

  const onContextMenu = (e: MouseEvent) => {
    e.preventDefault();
    actions.openContextMenu(event, { x: e.clientX, y: e.clientY });
  };
  const onMore = (e: MouseEvent<HTMLButtonElement>) => {
    const rect = e.currentTarget.getBoundingClientRect();
    actions.openContextMenu(event, { x: rect.left, y: rect.bottom });
  };
  const replyTo = bubble.replyToEventId;

  return (
    <div className={cx('vy-msg', isOwn && 'vy-msg--own', showTail && 'vy-msg--tail')} data-sender={senderId}>
      <div className="vy-msg__gutter">
        {showTail && (
          <button type="button" className="vy-msg__avatar" onClick={() => actions.openMemberCard(senderId)} tabIndex={-1} aria-hidden>
            <MemberAvatar client={client} member={member} name={senderName} size={32} decorative />
          </button>
        )}
      </div>
      <div className="vy-msg__main">
        {showTail && (
          <button type="button" className="vy-msg__sender" onClick={() => actions.openMemberCard(senderId)}>
            {senderName}
          </button>
        )}
        <div className="vy-msg__line">
          <div
            className={cx('vy-bubble', bare && 'vy-bubble--bare', bubble.isDecryptionFailure && 'vy-bubble--failed')}
            onContextMenu={onContextMenu}
            data-testid="message-bubble"
          >
            {media.node}
            {poll && <PollBlock poll={poll} onVote={(answerId) => actions.vote(eventId, answerId)} />}
            {quote && (
              <ErrorBoundary area="reply-quote" reportKey={eventId} fallback={null}>
                <ReplyQuote quote={quote} onClick={replyTo ? () => actions.jumpToEvent(replyTo) : undefined} />
              </ErrorBoundary>
            )}
            {bubble.isDecryptionFailure ? (
              <div className="vy-body vy-body--undecryptable">
                <Icon icon={TriangleAlert} size={15} />
                {t('message.unable_to_decrypt')}
              </div>
            ) : (
              showText && (
                <ErrorBoundary area="message-body" reportKey={eventId} fallback={<MessageFallback event={event} inline />}>
                  <MessageBody
                    client={client}
                    roomId={room.roomId}
                    body={bubble.body}
                    format={bubble.content.format}
                    formattedBody={bubble.formattedBody}
                    pureEmotion={bubble.isPureEmotion}
                  />
                </ErrorBoundary>
              )
            )}
          </div>
          <div className="vy-msg__meta">
            <time className="vy-msg__time" dateTime={new Date(event.getTs()).toISOString()}>
              {formatClockTime(event.getTs())}
            </time>
            {bubble.isEdited && <span className="vy-msg__edited">{t('message.edited')}</span>}
            {mark && <DeliveryMarkView client={client} mark={mark} />}
            {mark?.kind === 'failed' && <RetrySend client={client} room={room} event={event} />}
          </div>
          <div className="vy-msg__tools">
            <button type="button" className="vy-msg__tool" title={t('message.reply')} aria-label={t('message.reply')} onClick={() => actions.reply(event)}>
              <Icon icon={Reply} size={16} />
            </button>
            <button type="button" className="vy-msg__tool" title={t('message.more_actions')} aria-label={t('message.more_actions')} aria-haspopup="menu" onClick={onMore}>
              <Icon icon={MoreHorizontal} size={16} />
            </button>
          </div>
        </div>
        <ReactionsRow
          reactions={reactions}
          onToggle={(key) => actions.toggleReaction(eventId, key)}
          onOpenViewer={actions.openReactionViewer ? (key) => actions.openReactionViewer?.(eventId, key) : undefined}
        />
        {actions.openThread && (
          <ErrorBoundary area="thread-summary" reportKey={eventId} fallback={null}>
            <ThreadSummary room={room} event={event} onOpen={actions.openThread} />
          </ErrorBoundary>
        )}
      </div>
    </div>
  );
}

/** Redrawn only when its signature, room or actions change. */
export const MessageBubble = memo(
  MessageBubbleView,
  (a, b) => a.signature === b.signature && a.event === b.event && a.room === b.room && a.actions === b.actions && a.client === b.client,
);
