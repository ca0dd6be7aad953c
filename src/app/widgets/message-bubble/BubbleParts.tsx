// The parts around a message's text: reply quote, poll, reactions row and
// the delivery mark of an own message.
import { memo, type MouseEvent } from 'react';
import { Check, CircleAlert, Reply } from 'lucide-react';
import type { MatrixClient } from 'matrix-js-sdk';
import {
  getEmotionByEmoji,
  getReaderName,
  resolveText,
  type DeliveryMark,
  type PollView,
  type ReactionEntry,
  type ReplyQuote as ReplyQuoteView,
} from '../../entities/message';
import { useTranslation } from '../../shared/i18n';
import { Icon, cx } from '../../shared/ui';
import { EmotionIcon, SnippetText } from './EmotionIcon';
import { MemberAvatar } from './MemberAvatar';

export function ReplyQuote({ quote, onClick }: { quote: ReplyQuoteView; onClick?: () => void }) {
  const { t } = useTranslation();
  return (
    <button type="button" className="vy-quote" onClick={onClick} disabled={!onClick}>
      <Icon icon={Reply} size={14} className="vy-quote__icon" />
      <span className="vy-quote__text">
        {quote.sender !== '' && <span className="vy-quote__sender">{quote.sender}</span>}
        <span className="vy-quote__snippet">
          <SnippetText text={resolveText(quote.snippet, t)} />
        </span>
      </span>
    </button>
  );
}

export interface PollBlockProps {
  poll: PollView;
  onVote: (answerId: string) => void;
}

export function PollBlock({ poll, onVote }: PollBlockProps) {
  const { t } = useTranslation();
  const showResults = poll.totalVotes > 0;
  return (
    <div className="vy-poll">
      <div className="vy-poll__question">{resolveText(poll.question, t)}</div>
      <ul className="vy-poll__answers">
        {poll.answers.map((answer) => (
          <li key={answer.id}>
            <button
              type="button"
              className={cx('vy-poll__answer', answer.isMine && 'vy-poll__answer--mine')}
              disabled={poll.hasVoted}
              aria-pressed={answer.isMine}
              data-answer-id={answer.id}
              onClick={() => onVote(answer.id)}
            >
              {showResults && <span className="vy-poll__bar" style={{ width: `${answer.percent}%` }} aria-hidden />}
              <span className="vy-poll__text">
                {answer.isMine && <Icon icon={Check} size={14} className="vy-poll__tick" />}
                {answer.text}
              </span>
              {showResults && (
                <span className="vy-poll__count">
                  {answer.count} ({answer.percent}%)
                </span>
              )}
            </button>
          </li>
        ))}
      </ul>
      <div className="vy-poll__footer">{resolveText(poll.footer, t)}</div>
    </div>
  );
}

export interface ReactionsRowProps {
  reactions: readonly ReactionEntry[];
  onToggle: (key: string) => void;
  onOpenViewer?: (key: string) => void;
}

export function ReactionsRow({ reactions, onToggle, onOpenViewer }: ReactionsRowProps) {
  const { t } = useTranslation();
  if (reactions.length === 0) return null;
  // The second click of a double click (which opens the viewer) does not toggle again.
  const onClick = (e: MouseEvent, key: string) => {
    if (e.detail <= 1) onToggle(key);
  };
  return (
    <div className="vy-reactions" role="group" aria-label={t('message.reactions')}>
      {reactions.map((r) => {
        const emotion = getEmotionByEmoji(r.emoji);
        return (
          <button
            key={r.emoji}
            type="button"
            className={cx('vy-reaction', r.hasReacted && 'vy-reaction--mine')}
            aria-pressed={r.hasReacted}
            data-reaction-key={r.emoji}
            onClick={(e) => onClick(e, r.emoji)}
            onDoubleClick={() => onOpenViewer?.(r.emoji)}
          >
            {emotion ? <EmotionIcon emotion={emotion} size={14} /> : <span className="vy-reaction__key">{r.emoji}</span>}
            <span className="vy-reaction__count">{r.count}</span>
          </button>
        );
      })}
    </div>
  );
}

export interface DeliveryMarkProps {
  client: MatrixClient;
  mark: DeliveryMark;
}

export const DeliveryMarkView = memo(function DeliveryMarkView({ client, mark }: DeliveryMarkProps) {
  const { t } = useTranslation();
  switch (mark.kind) {
    case 'read': {
      const name = getReaderName(mark.receipt);
      const label = t('message.read_by', { name });
      return (
        <span className="vy-mark vy-mark--read" data-testid="delivery-mark" data-state="read" title={label} role="img" aria-label={label}>
          <MemberAvatar client={client} member={mark.receipt.member} name={name} size={16} decorative />
        </span>
      );
    }
    case 'failed':
      return (
        <span className="vy-mark vy-mark--failed" data-testid="delivery-mark" data-state="failed" role="img" aria-label={t('message.not_sent')} title={t('message.not_sent')}>
          <Icon icon={CircleAlert} size={16} />
        </span>
      );
    case 'sending':
      return (
        <span className="vy-mark vy-mark--sending" data-testid="delivery-mark" data-state="sending" role="img" aria-label={t('message.sending')} title={t('message.sending')}>
          <span className="vy-mark__dot" />
        </span>
      );
    case 'sent':
      return (
        <span className="vy-mark vy-mark--sent" data-testid="delivery-mark" data-state="sent" role="img" aria-label={t('message.sent')} title={t('message.sent')}>
          <Icon icon={Check} size={11} strokeWidth={3} />
        </span>
      );
  }
});
