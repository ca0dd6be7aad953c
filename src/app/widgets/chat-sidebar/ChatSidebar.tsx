import type { MatrixClient } from 'matrix-js-sdk';
import { ChevronLeft } from 'lucide-react';
import { ChatList } from '../../features/chat-list';
import { useTranslation } from '../../shared/i18n';
import { Icon } from '../../shared/ui';
import { NewChatMenu, type CreateKind } from './NewChatMenu';
import { SearchBox, SidebarHeader } from './SidebarParts';
import './ChatSidebar.css';

export interface ChatSidebarProps {
  client: MatrixClient;
  searchText: string;
  onSearchTextChange: (text: string) => void;
  archiveView: boolean;
  onArchiveViewChange: (on: boolean) => void;
  selectedRoomId: string | null;
  onSelectRoom: (roomId: string) => void;
  onRoomLeft: (roomId: string) => void;
  newChatMenuOpen: boolean;
  onNewChatMenuOpenChange: (open: boolean) => void;
  onCreate: (kind: CreateKind) => void;
}

/** The "chats" section's sidebar: header, search, the list of direct chats and invites, and the new-chat button. */
export function ChatSidebar(props: ChatSidebarProps) {
  const { t } = useTranslation();
  const { archiveView } = props;
  const title = archiveView ? (
    <span className="vy-breadcrumb">
      <button type="button" className="vy-breadcrumb__back" onClick={() => props.onArchiveViewChange(false)}>
        <Icon icon={ChevronLeft} size={20} />
        {t('chats.title')}
      </button>
      <span className="vy-breadcrumb__separator" aria-hidden="true">
        /
      </span>
      <span>{t('chats.archive')}</span>
    </span>
  ) : (
    t('chats.title')
  );

  return (
    <div className="vy-sidebar">
      <SidebarHeader title={title} subtitle={archiveView ? undefined : t('chats.all_conversations')} />
      <SearchBox value={props.searchText} onChange={props.onSearchTextChange} label={t('chats.search_chats')} />
      <ChatList
        client={props.client}
        kind="chats"
        searchText={props.searchText}
        archiveView={archiveView}
        selectedRoomId={props.selectedRoomId}
        onSelectRoom={props.onSelectRoom}
        onRoomLeft={props.onRoomLeft}
        onOpenArchive={() => props.onArchiveViewChange(true)}
      />
      {!archiveView && (
        <div className="vy-sidebar__bottom">
          <NewChatMenu open={props.newChatMenuOpen} onOpenChange={props.onNewChatMenuOpenChange} onCreate={props.onCreate} />
        </div>
      )}
    </div>
  );
}
