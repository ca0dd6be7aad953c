// Files dragged from the desktop onto an open chat are sent into it. While
// they hover over the chat a veil says so; nothing else on the page takes
// part, and text or links being dragged are left alone.
import { useEffect, useState } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { useTranslation } from '../../shared/i18n';
import { getMessageSendBlockReason } from '../messaging';
import { isRoomListedInDirectChats } from '../../system/matrix';
import { uploadFiles } from './chatUploads';

const CHAT_AREA = '[data-testid="chat-area"][data-room-id]';

function carriesFiles(event: DragEvent): boolean {
  return Array.from(event.dataTransfer?.types ?? []).includes('Files');
}

function chatAreaAt(event: DragEvent): HTMLElement | null {
  return event.target instanceof Element ? event.target.closest<HTMLElement>(CHAT_AREA) : null;
}

export function DropTarget({ client }: { client: MatrixClient }) {
  const { t } = useTranslation();
  const [over, setOver] = useState<DOMRect | null>(null);

  useEffect(() => {
    let leaveTimer: ReturnType<typeof setTimeout> | undefined;
    const onOver = (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      const area = chatAreaAt(event);
      if (!area) return;
      event.preventDefault();
      if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
      clearTimeout(leaveTimer);
      setOver(area.getBoundingClientRect());
    };
    // dragleave fires between children too; only a pause without dragover ends the hover.
    const onLeave = () => {
      clearTimeout(leaveTimer);
      leaveTimer = setTimeout(() => setOver(null), 100);
    };
    const onDrop = (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      const area = chatAreaAt(event);
      setOver(null);
      if (!area) return;
      event.preventDefault();
      const room = client.getRoom(area.dataset.roomId ?? '');
      const files = Array.from(event.dataTransfer?.files ?? []);
      if (!room || files.length === 0) return;
      if (getMessageSendBlockReason(client, room, isRoomListedInDirectChats(client, room.roomId)) !== null) return;
      void uploadFiles(client, room, files);
    };
    document.addEventListener('dragover', onOver);
    document.addEventListener('dragleave', onLeave);
    document.addEventListener('drop', onDrop);
    return () => {
      clearTimeout(leaveTimer);
      document.removeEventListener('dragover', onOver);
      document.removeEventListener('dragleave', onLeave);
      document.removeEventListener('drop', onDrop);
    };
  }, [client]);

  if (!over) return null;
  return (
    <div className="vy-drop-veil" style={{ left: over.left, top: over.top, width: over.width, height: over.height }} data-testid="drop-veil">
      {t('media.upload_drop_here')}
    </div>
  );
}
