// Registrations of the media features: files chosen or pasted in a chat are
// uploaded and sent; the media viewer and the drop target of dragged files
// live as long as the messenger screen.
import { MediaViewerHost } from '../../../features/media';
import { DropTarget, uploadFiles } from '../../../features/upload';
import { registerChatAreaSlots } from '../../../widgets/chat-area';
import { registerMessengerOverlay } from '../extensions';

registerChatAreaSlots({ uploadFiles: (client, room, files) => void uploadFiles(client, room, files) });
registerMessengerOverlay('media-viewer', ({ client }) => <MediaViewerHost client={client} />);
registerMessengerOverlay('media-drop', ({ client }) => <DropTarget client={client} />);
