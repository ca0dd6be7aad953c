// Registrations of the rooms features: the folders section, the folder
// panels, and the synchronisation of the folders and archive records, which
// lives as long as the messenger screen.
import { useEffect } from 'react';
import { archiveSync } from '../../../features/archive';
import { CreateFolderPanel, EditFolderPanel, foldersSync, type EditFolderMode } from '../../../features/folders';
import { useNavigationStore } from '../../../system/state/navigation';
import { registerPanelBody } from '../../../widgets/inline-panel';
import { FoldersSidebar } from '../../../widgets/chat-sidebar';
import { registerMessengerOverlay, registerSectionSidebar, type MessengerPlaceProps } from '../extensions';
import { useMessengerActions } from '../useMessengerActions';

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
