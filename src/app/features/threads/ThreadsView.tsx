// The threads view, in place of the timeline and everything below it: the
// list of the room's threads, or one thread with its composer.
import { ArrowLeft } from 'lucide-react';
import type { MatrixClient, Room } from 'matrix-js-sdk';
import { useTranslation } from '../../shared/i18n';
import { ErrorBoundary, IconButton } from '../../shared/ui';
import { ThreadList } from './ThreadList';
import { ThreadTimelineView } from './ThreadTimelineView';
import './Threads.css';

export interface ThreadsViewProps {
  client: MatrixClient;
  room: Room;
  /** The thread shown, or null for the list. */
  threadId: string | null;
  onSelectThread: (threadId: string | null) => void;
  onClose: () => void;
}

export function ThreadsView({ client, room, threadId, onSelectThread, onClose }: ThreadsViewProps) {
  const { t } = useTranslation();
  const title = threadId ? t('thread.title_thread') : t('thread.title_list');
  return (
    <section className="vy-threads" aria-label={title} data-testid="threads-view">
      <header className="vy-threads__header">
        <IconButton
          icon={ArrowLeft}
          size="sm"
          label={threadId ? t('thread.back_to_list') : t('thread.close')}
          onClick={() => (threadId ? onSelectThread(null) : onClose())}
        />
        <h2 className="vy-threads__title">{title}</h2>
      </header>
      <ErrorBoundary
        area="threads-view"
        resetKey={threadId}
        fallback={(_error, retry) => (
          <div className="vy-threads__state" role="alert">
            <span>{t('common.part_failed')}</span>
            <button type="button" className="vy-threads__retry" onClick={retry}>
              {t('common.retry')}
            </button>
          </div>
        )}
      >
        {threadId ? (
          <ThreadTimelineView key={threadId} client={client} room={room} rootId={threadId} />
        ) : (
          <ThreadList client={client} room={room} onSelect={(id) => onSelectThread(id)} />
        )}
      </ErrorBoundary>
    </section>
  );
}
