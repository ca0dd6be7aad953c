// Registrations of the media features: files chosen or pasted in a chat are
// uploaded and sent; the media viewer and the drop target of dragged files
// live as long as the messenger screen. Their code loads with the first
// picture opened and the first room shown.
import { useEffect, useState } from 'react';
import { useStore } from 'zustand';
import { mediaViewerStore } from '../../../features/media/viewerStore';
import { navigationStore } from '../../../system/state/navigation';
import { registerChatAreaSlots } from '../../../widgets/chat-area/slots';
import { registerMessengerOverlay, type MessengerPlaceProps } from '../extensions';
import { lazyPlace } from '../lazyPlace';

registerChatAreaSlots({
  uploadFiles: (client, room, files) =>
    void import('../../../features/upload').then(
      (m) => m.uploadFiles(client, room, files),
      (error: unknown) => console.warn('[Upload] Could not load the uploader:', error),
    ),
});

const MediaViewerHost = lazyPlace(() => import('../../../features/media').then((m) => m.MediaViewerHost));
const DropTarget = lazyPlace(() => import('../../../features/upload').then((m) => m.DropTarget));

/** Stays mounted once a picture was opened, so closing and reopening draws at once. */
function MediaViewer({ client }: MessengerPlaceProps) {
  const opened = useStore(mediaViewerStore, (s) => s.seq > 0);
  return opened ? <MediaViewerHost client={client} /> : null;
}

/** Files can be dropped on a chat only; the target loads with the first room shown. */
function MediaDrop({ client }: MessengerPlaceProps) {
  const [roomShown, setRoomShown] = useState(() => navigationStore.getState().selectedRoomId !== null);
  useEffect(() => {
    if (roomShown) return;
    return navigationStore.subscribe((s) => {
      if (s.selectedRoomId !== null) setRoomShown(true);
    });
  }, [roomShown]);
  return roomShown ? <DropTarget client={client} /> : null;
}

registerMessengerOverlay('media-viewer', MediaViewer);
registerMessengerOverlay('media-drop', MediaDrop);
