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

export type HeaderPanelPosition = 'before_search' | 'after_search' | 'before_info' | 'after_info';

export interface HeaderPanelsProps {
  position: HeaderPanelPosition;
  /** The compact panel open in this chat, if any. */
  openCompact: { appId: string; panelId: string } | null;
  onOpenCompact: (appId: string, panelId: string) => void;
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
  /** App panel buttons at one of the header's four places; `onOpenCompact` toggles a compact panel. */
  HeaderPanels?: ComponentType<RoomSlotProps & HeaderPanelsProps>;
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
