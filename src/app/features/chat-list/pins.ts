// Pinned and archived rooms of the lists, from the archive record.
import { NO_ARCHIVE_PINS, useArchivePins, type ArchivePins } from '../archive';

export type ChatListPins = ArchivePins;

export const NO_PINS: ChatListPins = NO_ARCHIVE_PINS;

export function useChatListPins(): ChatListPins {
  return useArchivePins();
}
