// "Reactions": who reacted to one message with what, one tab per reaction.
import { useState, type KeyboardEvent } from 'react';
import type { MatrixClient, Room } from 'matrix-js-sdk';
import { avatarUrlFromMxc } from '../../entities/room';
import { useTranslation } from '../../shared/i18n';
import { Avatar, Dialog, ErrorBoundary, cx } from '../../shared/ui';
import { useAuthenticatedMedia } from '../../system/matrix';
import { initialReactionKey, reactionTabs } from './reactionViewer';
import './MessageActions.css';

export interface ReactionViewerModalProps {
  client: MatrixClient;
  room: Room;
  /** The event's reactions: key → users. */
  reactions: ReadonlyMap<string, ReadonlySet<string>> | undefined;
  initialKey?: string;
  onClose: () => void;
}

function Reactor({ client, room, userId }: { client: MatrixClient; room: Room; userId: string }) {
  const member = room.getMember(userId);
  const name = member?.name || userId;
  const src = useAuthenticatedMedia(client, avatarUrlFromMxc(client, member?.getMxcAvatarUrl(), 32));
  return (
    <li className="vy-reactors__row">
      <Avatar name={name} src={src} size={32} decorative />
      <span className="vy-reactors__names">
        <span className="vy-reactors__name">{name}</span>
        <span className="vy-reactors__id">{userId}</span>
      </span>
    </li>
  );
}

/** Reaction keys and names come from other users: a failure to draw costs only the dialog. */
export function ReactionViewerModal(props: ReactionViewerModalProps) {
  return (
    <ErrorBoundary area="reaction-viewer" fallback={null}>
      <ReactionViewer {...props} />
    </ErrorBoundary>
  );
}

function ReactionViewer({ client, room, reactions, initialKey, onClose }: ReactionViewerModalProps) {
  const { t } = useTranslation();
  const tabs = reactionTabs(reactions);
  const [chosen, setChosen] = useState(() => initialReactionKey(tabs, initialKey));
  if (tabs.length === 0) return null;
  const selected = tabs.find((tab) => tab.key === chosen) ?? tabs[0];

  const onTabKey = (e: KeyboardEvent<HTMLDivElement>) => {
    const at = tabs.findIndex((tab) => tab.key === selected.key);
    const next = e.key === 'ArrowRight' ? at + 1 : e.key === 'ArrowLeft' ? at - 1 : null;
    if (next === null) return;
    e.preventDefault();
    const tab = tabs[(next + tabs.length) % tabs.length];
    setChosen(tab.key);
    e.currentTarget.querySelector<HTMLElement>(`[data-key="${CSS.escape(tab.key)}"]`)?.focus();
  };

  return (
    <Dialog open onClose={onClose} title={t('message.reactions')} size="sm">
      <div role="tablist" aria-label={t('message.reactions')} className="vy-reactors__tabs" onKeyDown={onTabKey}>
        {tabs.map((tab) => (
          <button
            key={tab.key}
            type="button"
            role="tab"
            data-key={tab.key}
            aria-selected={tab.key === selected.key}
            tabIndex={tab.key === selected.key ? 0 : -1}
            className={cx('vy-reactors__tab', tab.key === selected.key && 'vy-reactors__tab--selected')}
            onClick={() => setChosen(tab.key)}
          >
            <span className="vy-reactors__key">{tab.key}</span>
            <span className="vy-reactors__count">{tab.count}</span>
          </button>
        ))}
      </div>
      <div role="tabpanel" aria-label={selected.key}>
        {selected.userIds.length === 0 ? (
          <p className="vy-reactors__empty">{t('action.no_reactions')}</p>
        ) : (
          <ul className="vy-reactors__list">
            {selected.userIds.map((userId) => (
              <Reactor key={userId} client={client} room={room} userId={userId} />
            ))}
          </ul>
        )}
      </div>
    </Dialog>
  );
}
