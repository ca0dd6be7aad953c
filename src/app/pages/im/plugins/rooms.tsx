// Registrations of the rooms features: the folders section and panels,
// group creation, invitations, room info, member profiles, room settings,
// auto-delete, the public-room preview, and the synchronisation of the
// folders and archive records, which lives as long as the messenger screen.
import { useEffect } from 'react';
import { useStore } from 'zustand';
import { archiveSync } from '../../../features/archive';
import { useTranslation } from '../../../shared/i18n';
import { CreateFolderPanel, EditFolderPanel, foldersSync, type EditFolderMode } from '../../../features/folders';
import { useNavigationStore } from '../../../system/state/navigation';
import { registerPanelBody } from '../../../widgets/inline-panel/panelBodies';
import { FoldersSidebar } from '../../../widgets/chat-sidebar';
import { registerMainScreen, registerMessengerOverlay, registerSectionSidebar, type MessengerPlaceProps } from '../extensions';
import { lazyPlace } from '../lazyPlace';
import { useMessengerActions } from '../useMessengerActions';

// Panels and the public-room preview load when first opened.
const AutoDeletePanel = lazyPlace(() => import('../../../features/auto-delete').then((m) => m.AutoDeletePanel));
const CreateGroupPanel = lazyPlace(() => import('../../../features/create-room').then((m) => m.CreateGroupPanel));
const InviteUserPanel = lazyPlace(() => import('../../../features/invite-user').then((m) => m.InviteUserPanel));
const MemberProfilePanel = lazyPlace(() => import('../../../features/member-profile').then((m) => m.MemberProfilePanel));
const PublicRoomPreview = lazyPlace(() => import('../../../features/public-groups').then((m) => m.PublicRoomPreview));
const RoomInfoPanel = lazyPlace(() => import('../../../features/room-info').then((m) => m.RoomInfoPanel));
const RoomSettingsPanel = lazyPlace(() => import('../../../features/room-settings').then((m) => m.RoomSettingsPanel));

/** Reads the folders and archive records once the screen is up, and keeps them in step until it goes. */
function RoomRecordsSync({ client }: MessengerPlaceProps) {
  useEffect(() => {
    const stopFolders = foldersSync.start(client);
    const stopArchive = archiveSync.start(client);
    return () => {
      stopFolders();
      stopArchive();
    };
  }, [client]);
  return null;
}

function FoldersSection({ client, screen }: MessengerPlaceProps) {
  const actions = useMessengerActions(client, screen);
  const selectedRoomId = useNavigationStore((s) => s.selectedRoomId);
  return <FoldersSidebar client={client} selectedRoomId={selectedRoomId} onSelectRoom={actions.selectRoom} onRoomLeft={actions.roomLeft} />;
}

function PublicPreviewScreen({ client, screen }: MessengerPlaceProps) {
  const actions = useMessengerActions(client, screen);
  const preview = useStore(screen, (s) => s.publicPreview);
  if (!preview) return null;
  return (
    <PublicRoomPreview
      key={preview.roomId}
      client={client}
      roomId={preview.roomId}
      onBack={() => screen.getState().setPublicPreview(null)}
      onJoined={(roomId) => {
        screen.getState().setPublicPreview(null);
        actions.selectRoom(roomId);
      }}
    />
  );
}

function InviteRoomNotFound() {
  const { t } = useTranslation();
  return <p className="vy-inline-panel__message">{t('invite.room_not_found')}</p>;
}

const stringProp = (value: unknown): string | undefined => (typeof value === 'string' ? value : undefined);
const callback = <T,>(value: unknown) => (typeof value === 'function' ? (value as (arg: T) => void) : undefined);
const EDIT_MODES: readonly EditFolderMode[] = ['rename', 'style', 'both'];

registerMessengerOverlay('room-records', RoomRecordsSync);
registerSectionSidebar('folders', FoldersSection);

registerPanelBody('create-folder', (props, { close }) => (
  <CreateFolderPanel parentId={stringProp(props.parentId) ?? null} onCreated={callback<string>(props.onCreated)} onClose={close} />
));
registerPanelBody('edit-folder', (props, { client, close }) => {
  const folderId = stringProp(props.folderId);
  if (!folderId) return null;
  const mode = EDIT_MODES.find((m) => m === props.mode) ?? 'both';
  return <EditFolderPanel client={client} folderId={folderId} mode={mode} onClose={close} />;
});

registerMainScreen('public-preview', PublicPreviewScreen);

registerPanelBody('create-room', (props, { client, close }) => {
  if (props.roomType !== 'group' && props.roomType !== 'public') return null;
  return <CreateGroupPanel client={client} kind={props.roomType} onCreated={callback<string>(props.onCreated)} onClose={close} />;
});
registerPanelBody('invite-user', (props, { client, close }) => {
  const roomId = stringProp(props.roomId);
  if (!roomId || !client.getRoom(roomId)) return <InviteRoomNotFound />;
  return <InviteUserPanel client={client} roomId={roomId} onClose={close} />;
});
registerPanelBody('user-profile', (props, { client }) => {
  const userId = stringProp(props.userId);
  if (!userId) return null;
  return <MemberProfilePanel client={client} userId={userId} roomId={stringProp(props.roomId)} onStartDM={callback<void>(props.onStartDM)} />;
});
registerPanelBody('room-info', (props, { client }) => {
  const room = client.getRoom(stringProp(props.roomId) ?? '');
  return room ? <RoomInfoPanel client={client} room={room} /> : null;
});
registerPanelBody('room-settings', (props, { client }) => {
  const room = client.getRoom(stringProp(props.roomId) ?? '');
  return room ? <RoomSettingsPanel client={client} room={room} /> : null;
});
registerPanelBody('auto-delete', (props, { client }) => {
  const room = client.getRoom(stringProp(props.roomId) ?? '');
  return room ? <AutoDeletePanel key={room.roomId} client={client} room={room} /> : null;
});
