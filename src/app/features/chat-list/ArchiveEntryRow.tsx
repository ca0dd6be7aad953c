import { memo, useEffect, useMemo, useState } from 'react';
import { NotificationCountType, RoomEvent, type MatrixClient, type MatrixEvent, type Room } from 'matrix-js-sdk';
import { Archive } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Badge, Icon } from '../../shared/ui';
import { lastActiveOf } from '../../system/state/rooms';
import { archiveEntrySummary, eventPreview, formatListTime, latestPreviewableEvent, type ArchivedRoomInfo, type Translate } from './rules';

/** Re-renders when a message, a receipt or a redaction arrives in one of `roomIds`. */
function useRoomsActivity(client: MatrixClient, roomIds: readonly string[]): number {
  const [version, setVersion] = useState(0);
  const ids = useMemo(() => new Set(roomIds), [roomIds]);
  useEffect(() => {
    const bump = (room: Room | undefined) => {
      if (room && ids.has(room.roomId)) setVersion((v) => v + 1);
    };
    const onTimeline = (_event: MatrixEvent, room: Room | undefined) => bump(room);
    // Counts change with new messages and with receipts (the client re-emits both for every room).
    client.on(RoomEvent.Timeline, onTimeline);
    client.on(RoomEvent.Receipt, onTimeline);
    client.on(RoomEvent.Redaction, onTimeline);
    return () => {
      client.removeListener(RoomEvent.Timeline, onTimeline);
      client.removeListener(RoomEvent.Receipt, onTimeline);
      client.removeListener(RoomEvent.Redaction, onTimeline);
    };
  }, [client, ids]);
  return version;
}

/** What the entry knows of each archived room; only the newest one needs its preview. */
export function archivedRoomInfos(rooms: readonly Room[], t: Translate): ArchivedRoomInfo[] {
  const infos = rooms.map((room) => ({
    roomId: room.roomId,
    name: room.name,
    lastActive: lastActiveOf(room),
    serverTotal: room.getUnreadNotificationCount(NotificationCountType.Total) ?? 0,
  }));
  let newest = -1;
  infos.forEach((info, i) => {
    if (newest < 0 || info.lastActive > infos[newest].lastActive) newest = i;
  });
  return infos.map((info, i) => (i === newest ? { ...info, previewText: eventPreview(latestPreviewableEvent(rooms[i]), t).text } : info));
}

export interface ArchiveEntryRowProps {
  client: MatrixClient;
  roomIds: readonly string[];
  active: boolean;
  onOpen: () => void;
}

/** The row that leads into the archive view: how many chats it holds, the newest line, their unread sum. */
export const ArchiveEntryRow = memo(function ArchiveEntryRow({ client, roomIds, active, onOpen }: ArchiveEntryRowProps) {
  const { t, language } = useTranslation();
  useRoomsActivity(client, roomIds);
  const rooms = roomIds.map((id) => client.getRoom(id)).filter((room): room is Room => room !== null);
  const summary = archiveEntrySummary(archivedRoomInfos(rooms, t), t);
  if (!summary) return null;
  const time = formatListTime(summary.time, Date.now(), language, t);
  return (
    <button type="button" className="vy-room-row vy-archive-entry" tabIndex={active ? 0 : -1} data-row-key="archive" onClick={onOpen}>
      <span className="vy-room-row__avatar vy-archive-entry__icon">
        <Icon icon={Archive} size={20} />
      </span>
      <span className="vy-room-row__name">{t('chats.archive')}</span>
      <span className="vy-room-row__time">{time}</span>
      <span className="vy-room-row__preview">{summary.line}</span>
      <span className="vy-room-row__meta">
        <Badge count={summary.unread} tone="muted" label={t('chats.unread_count', { count: summary.unread })} />
      </span>
    </button>
  );
});
