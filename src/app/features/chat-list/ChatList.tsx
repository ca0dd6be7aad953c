import { useCallback, useEffect, useState } from 'react';
import type { MatrixClient, Room } from 'matrix-js-sdk';
import { MessagesSquare, SearchX, Users } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Icon } from '../../shared/ui';
import { isEffectiveDMRoom } from '../../system/matrix';
import { offerDrawnRows, type DrawnArchiveEntry, type DrawnList, type DrawnRow } from '../../system/state/rooms/listPreview';
import { LIST_PREVIEW_ROWS } from '../../system/state/rooms/listPreviewReader';
import { ArchiveLoadNotice, usePinnedReorder } from './pinnedRows';
import { RoomContextMenu, type RoomMenuTarget } from './RoomContextMenu';
import { roomRowView } from './rowView';
import { archivedRoomInfos } from './ArchiveEntryRow';
import { archiveEntrySummary, chatListEmptyState, latestPreviewableEvent, type Translate } from './rules';
import { useChatListItems, type ChatListItem, type ChatListKind } from './useChatListItems';
import { VirtualRoomList } from './VirtualRoomList';
import '../../shared/ui/roomRow.css';
import './ChatList.css';

export interface ChatListProps {
  client: MatrixClient;
  /** "chats": direct chats and every invite; "groups": the "My" group list with group invites. */
  kind: ChatListKind;
  searchText: string;
  archiveView?: boolean;
  selectedRoomId: string | null;
  onSelectRoom: (roomId: string) => void;
  /** A room was left from its menu. */
  onRoomLeft: (roomId: string) => void;
  /** The archive entry was chosen (chats list). */
  onOpenArchive?: () => void;
}

function EmptyState({ kind, searchText, archiveView }: Pick<ChatListProps, 'kind' | 'searchText' | 'archiveView'>) {
  const { t } = useTranslation();
  const searching = searchText.trim() !== '';
  let title: string;
  let hint: string;
  if (kind === 'groups') {
    // The group list looks at the raw text: a search of spaces still "found nothing".
    title = searchText !== '' ? t('groups.no_groups_found') : t('groups.no_groups_yet');
    hint = searchText !== '' ? t('groups.try_different_search') : t('groups.no_groups_hint');
  } else {
    const state = chatListEmptyState(!!archiveView, searchText);
    title = t(`chats.${state}`);
    hint = t(`chats.${state}_hint`);
  }
  const icon = searching ? SearchX : kind === 'groups' ? Users : MessagesSquare;
  return (
    <div className="vy-list-empty" role="status">
      <span className="vy-list-empty__icon">
        <Icon icon={icon} size={28} />
      </span>
      <span className="vy-list-empty__title">{title}</span>
      <span className="vy-list-empty__hint">{hint}</span>
    </div>
  );
}

/** The archive entry as it is drawn now. */
function drawnArchive(client: MatrixClient, roomIds: readonly string[], t: Translate): DrawnArchiveEntry | null {
  const rooms = roomIds.map((id) => client.getRoom(id)).filter((room): room is Room => room !== null);
  const infos = archivedRoomInfos(rooms, t);
  const summary = archiveEntrySummary(infos, t);
  if (!summary) return null;
  // The line quotes the newest archived chat's last message.
  const newest = rooms[infos.findIndex((info) => info.previewText !== undefined)];
  return { text: summary.line, ts: summary.time, unread: summary.unread, encrypted: !!newest && !!latestPreviewableEvent(newest)?.isEncrypted() };
}

/** The first rows of a list as they are drawn now, for the picture the next start shows. */
function drawnList(client: MatrixClient, items: readonly ChatListItem[], showRole: boolean, t: Translate): DrawnList {
  const rows: DrawnRow[] = [];
  let archive: DrawnArchiveEntry | null = null;
  let invites = 0;
  for (const item of items) {
    if (rows.length >= LIST_PREVIEW_ROWS) break;
    if (item.kind === 'invite') {
      invites++;
      continue;
    }
    try {
      if (item.kind === 'archive') {
        archive = drawnArchive(client, item.roomIds, t);
        continue;
      }
      const room = client.getRoom(item.roomId);
      if (!room) continue;
      const view = roomRowView(client, room, isEffectiveDMRoom(room), t);
      rows.push({
        roomId: view.roomId,
        name: view.name,
        text: view.preview.text,
        type: view.preview.type,
        ts: view.time,
        pinned: item.pinned,
        role: showRole ? (view.role ?? null) : null,
        presence: view.isDirect ? (client.getUser(view.presenceUserId ?? '')?.presence ?? 'offline') : null,
        encrypted: view.previewEvent?.isEncrypted() ?? false,
      });
    } catch {
      // A row that cannot be described is left out of the picture.
    }
  }
  return { rows, archive, invites };
}

/** The chats list or the "My" group list, with its empty states and the rows' context menu. */
export function ChatList({ client, kind, searchText, archiveView = false, selectedRoomId, onSelectRoom, onRoomLeft, onOpenArchive }: ChatListProps) {
  const { t } = useTranslation();
  const items = useChatListItems(client, kind, searchText, archiveView);
  const [menu, setMenu] = useState<RoomMenuTarget | null>(null);
  const openMenu = useCallback((roomId: string, x: number, y: number) => setMenu({ roomId, x, y }), []);
  const closeMenu = useCallback(() => setMenu(null), []);
  const inArchive = kind === 'chats' && archiveView;
  const { onPinnedDrop, onMovePinned } = usePinnedReorder(items, inArchive);
  // The start-up picture shows the list's default view as drawn here.
  const defaultView = searchText === '' && !archiveView;
  useEffect(() => {
    if (defaultView) offerDrawnRows(kind, () => drawnList(client, items, kind === 'groups', t));
  }, [client, items, kind, defaultView, t]);

  if (items.length === 0) {
    return (
      <>
        <ArchiveLoadNotice />
        <EmptyState kind={kind} searchText={searchText} archiveView={archiveView} />
      </>
    );
  }
  return (
    <>
      <ArchiveLoadNotice />
      <VirtualRoomList
        client={client}
        items={items}
        selectedRoomId={selectedRoomId}
        label={kind === 'groups' ? t('groups.my_groups') : t('chats.title')}
        inChatsList={kind === 'chats'}
        showRole={kind === 'groups'}
        onSelectRoom={onSelectRoom}
        onContextMenu={openMenu}
        onOpenArchive={onOpenArchive}
        onPinnedDrop={onPinnedDrop}
        onMovePinned={onMovePinned}
      />
      <RoomContextMenu client={client} target={menu} onClose={closeMenu} onLeft={onRoomLeft} />
    </>
  );
}
