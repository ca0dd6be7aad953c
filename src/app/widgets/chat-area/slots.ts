// Places in the chat area for features that live elsewhere: the threads
// view, the jump-to-date and poll forms, the recovery-key form, the
// conference banner, the call buttons of the header and compact app panels.
// A feature registers its component once; until then its place stays empty
// and the buttons that would open it are not shown.
import type { ComponentType } from 'react';
import type { MatrixClient, Room } from 'matrix-js-sdk';

export interface RoomSlotProps {
  client: MatrixClient;
  room: Room;
}

export interface ClosableSlotProps extends RoomSlotProps {
  onClose: () => void;
}

export interface ChatAreaSlots {
  /** Replaces the timeline and everything below it while open; `threadId` null shows the list. */
  ThreadsView?: ComponentType<ClosableSlotProps & { threadId: string | null; onSelectThread: (threadId: string | null) => void }>;
  /** The room's pinned messages, above the timeline. */
  PinnedMessages?: ComponentType<RoomSlotProps & { onJump: (eventId: string) => void }>;
  JumpToDateForm?: ComponentType<ClosableSlotProps & { onJump: (eventId: string) => void }>;
  PollForm?: ComponentType<ClosableSlotProps>;
  /** Calls `onRestored` after a key or passphrase was entered and keys restored. */
  RecoveryKeyForm?: ComponentType<ClosableSlotProps & { onRestored: () => void }>;
  ConferenceBanner?: ComponentType<RoomSlotProps>;
  HeaderActions?: ComponentType<RoomSlotProps>;
  CompactPanel?: ComponentType<ClosableSlotProps & { appId: string; panelId: string }>;
  /** Device status beside the lock in direct chats. */
  DeviceStatus?: ComponentType<RoomSlotProps>;
  /** Uploads chosen or pasted files. */
  uploadFiles?: (client: MatrixClient, room: Room, files: File[]) => void;
}

const slots: ChatAreaSlots = {};

export function registerChatAreaSlots(more: Partial<ChatAreaSlots>): void {
  Object.assign(slots, more);
}

export function getChatAreaSlots(): Readonly<ChatAreaSlots> {
  return slots;
}
