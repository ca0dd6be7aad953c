import { useState } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { ChatList } from '../../features/chat-list';
import { useTranslation } from '../../shared/i18n';
import { SegmentedControl, Spinner } from '../../shared/ui';
import { useRoomListSnapshot } from '../../system/state/rooms';
import { NewGroupMenu, SearchBox, SidebarHeader, type CreateKind } from '../../widgets/chat-sidebar';
import type { PublicDirectoryProps } from '../../features/public-groups/PublicDirectory';
import { navigationStore } from '../../system/state/navigation';
import { lazyPlace } from './lazyPlace';
import type { ScreenStore } from './screenState';

function Loading() {
  const { t } = useTranslation();
  return <Spinner label={t('common.loading')} />;
}

// The public directory loads when its tab is first chosen.
const PublicDirectory = lazyPlace<PublicDirectoryProps>(() => import('../../features/public-groups').then((m) => m.PublicDirectory), <Loading />);

type GroupsTab = 'my' | 'public';

export interface GroupsPanelProps {
  client: MatrixClient;
  /** The screen's state: the public directory sets the room it previews there. */
  screen: ScreenStore;
  selectedRoomId: string | null;
  onSelectRoom: (roomId: string) => void;
  onRoomLeft: (roomId: string) => void;
  onCreate: (kind: CreateKind) => void;
}

/** The "groups" section: the user's groups with their invites, or the public directory. */
export function GroupsPanel({ client, screen, selectedRoomId, onSelectRoom, onRoomLeft, onCreate }: GroupsPanelProps) {
  const { t } = useTranslation();
  const [tab, setTab] = useState<GroupsTab>('my');
  const [search, setSearch] = useState('');
  const [menuOpen, setMenuOpen] = useState(false);
  // Every joined group counts, archived ones too.
  const groupCount = useRoomListSnapshot().groupIds.length;

  return (
    <div className="vy-sidebar">
      <SidebarHeader
        title={tab === 'my' ? t('groups.my_groups') : t('groups.public_groups')}
        subtitle={tab === 'my' ? t('groups.count', { count: groupCount }) : t('groups.discover')}
      />
      <div className="vy-groups__tabs">
        <SegmentedControl<GroupsTab>
          legend={t('groups.tabs')}
          hideLegend
          options={[
            { value: 'my', label: t('groups.tab_my') },
            { value: 'public', label: t('groups.tab_public') },
          ]}
          value={tab}
          onChange={setTab}
        />
      </div>
      {tab === 'my' ? (
        <>
          <SearchBox value={search} onChange={setSearch} label={t('groups.search_groups')} />
          <ChatList
            client={client}
            kind="groups"
            searchText={search}
            selectedRoomId={selectedRoomId}
            onSelectRoom={onSelectRoom}
            onRoomLeft={onRoomLeft}
          />
        </>
      ) : (
        <PublicDirectory
          client={client}
          onPreview={(entry) => {
            screen.getState().setPublicPreview({ roomId: entry.roomId, name: entry.name });
            navigationStore.getState().selectRoom(null);
          }}
        />
      )}
      <div className="vy-sidebar__bottom">
        <NewGroupMenu
          open={menuOpen}
          onOpenChange={setMenuOpen}
          onCreate={(kind) => {
            setMenuOpen(false);
            onCreate(kind);
          }}
        />
      </div>
    </div>
  );
}
