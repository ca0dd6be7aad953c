// The list of a room's threads with its filter and sort order.
import { memo, useState } from 'react';
import { MessagesSquare } from 'lucide-react';
import type { MatrixClient, Room } from 'matrix-js-sdk';
import { getSenderDisplayName, resolveText } from '../../entities/message';
import { avatarUrlFromMxc } from '../../entities/room';
import { LANGUAGE, useTranslation } from '../../shared/i18n';
import { Avatar, Button, ErrorBoundary, Icon, SegmentedControl, Spinner } from '../../shared/ui';
import { useAuthenticatedMedia } from '../../system/matrix';
import {
  DEFAULT_THREAD_FILTER,
  DEFAULT_THREAD_SORT,
  THREAD_FILTERS,
  THREAD_SORTS,
  formatThreadTime,
  threadPreview,
  type ThreadFilter,
  type ThreadInfo,
  type ThreadSort,
} from './rules';
import { useRoomThreads, useSortedThreads } from './useThreads';

const FILTER_KEYS: Record<ThreadFilter, string> = {
  all: 'thread.filter_all',
  participated: 'thread.filter_participated',
  unread: 'thread.filter_unread',
};
const SORT_KEYS: Record<ThreadSort, string> = {
  recent: 'thread.sort_recent',
  created: 'thread.sort_created',
  popular: 'thread.sort_popular',
};

/** A sender as the thread view names them: room name, else localpart, else id; "Unknown" without one. */
export function threadSenderName(room: Room, senderId: string | undefined, t: (key: string) => string): string {
  if (!senderId) return t('message.unknown_sender');
  return resolveText(getSenderDisplayName(room.getMember(senderId)?.name, senderId), t);
}

interface ThreadItemProps {
  client: MatrixClient;
  room: Room;
  thread: ThreadInfo;
  onSelect: (rootId: string) => void;
}

export const ThreadItem = memo(function ThreadItem({ client, room, thread, onSelect }: ThreadItemProps) {
  const { t } = useTranslation();
  const senderId = thread.rootEvent?.getSender();
  const name = threadSenderName(room, senderId, t);
  const member = senderId ? room.getMember(senderId) : null;
  const avatar = useAuthenticatedMedia(client, avatarUrlFromMxc(client, member?.getMxcAvatarUrl(), 40));
  return (
    <li>
      <button type="button" className="vy-thread-item" onClick={() => onSelect(thread.rootEventId)} data-testid="thread-item">
        <Avatar name={name} src={avatar} size={40} decorative />
        <span className="vy-thread-item__main">
          <span className="vy-thread-item__top">
            <span className="vy-thread-item__name">{name}</span>
            {thread.hasUnread && <span className="vy-thread-item__new">{t('thread.new')}</span>}
            {thread.lastActivityTs > 0 && <time className="vy-thread-item__time">{formatThreadTime(thread.lastActivityTs, new Date(), LANGUAGE)}</time>}
          </span>
          <span className="vy-thread-item__preview">{resolveText(threadPreview(thread.rootEvent), t)}</span>
          <span className="vy-thread-item__counts">
            <span>{t('thread.replies', { count: thread.replyCount })}</span>
            <span>{t('thread.participants', { count: thread.participants.length })}</span>
          </span>
        </span>
      </button>
    </li>
  );
});

export interface ThreadListProps {
  client: MatrixClient;
  room: Room;
  onSelect: (rootId: string) => void;
}

export function ThreadList({ client, room, onSelect }: ThreadListProps) {
  const { t } = useTranslation();
  const [filter, setFilter] = useState<ThreadFilter>(DEFAULT_THREAD_FILTER);
  const [sort, setSort] = useState<ThreadSort>(DEFAULT_THREAD_SORT);
  const model = useRoomThreads(room, filter, client.getSafeUserId());
  const threads = useSortedThreads(model.threads, sort);

  let body;
  if (model.loading && threads.length === 0) {
    body = (
      <div className="vy-threads__state" role="status">
        <Spinner size="sm" />
        <span>{t('thread.loading')}</span>
      </div>
    );
  } else if (model.error) {
    body = (
      <div className="vy-threads__state" role="alert">
        <span>{t('thread.failed')}</span>
        <Button variant="secondary" size="sm" onClick={model.refresh}>
          {t('thread.retry')}
        </Button>
      </div>
    );
  } else if (threads.length === 0) {
    body = (
      <div className="vy-threads__state" data-testid="threads-empty">
        <Icon icon={MessagesSquare} size={28} />
        <strong>{t('thread.empty')}</strong>
        <span>{t('thread.empty_hint')}</span>
      </div>
    );
  } else {
    body = (
      <ul className="vy-threads__list" aria-label={t('thread.title_list')}>
        {threads.map((thread) => (
          <ErrorBoundary key={thread.rootEventId} area="thread-item" reportKey={thread.rootEventId} fallback={<li className="vy-thread-item">{t('message.could_not_be_shown')}</li>}>
            <ThreadItem client={client} room={room} thread={thread} onSelect={onSelect} />
          </ErrorBoundary>
        ))}
      </ul>
    );
  }

  return (
    <div className="vy-threads__panel">
      <div className="vy-threads__controls">
        <SegmentedControl
          legend={t('thread.filter_label')}
          hideLegend
          options={THREAD_FILTERS.map((value) => ({ value, label: t(FILTER_KEYS[value]) }))}
          value={filter}
          onChange={setFilter}
        />
        <label className="vy-threads__sort">
          <span>{t('thread.sort_label')}</span>
          <select value={sort} onChange={(e) => setSort(e.target.value as ThreadSort)}>
            {THREAD_SORTS.map((value) => (
              <option key={value} value={value}>
                {t(SORT_KEYS[value])}
              </option>
            ))}
          </select>
        </label>
      </div>
      {body}
    </div>
  );
}
